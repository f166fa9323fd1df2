// The entry point of Tallomir.

#include "app/TLMStartUp.h"

int main(int argc, char **argv)
{
    return TLMStartUp::main(argc, argv);
}
