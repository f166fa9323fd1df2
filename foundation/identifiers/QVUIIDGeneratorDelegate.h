// Told by an identifier generator when its counter has run out, so that the owner can give it a
// fresh creator and start counting again.
#pragma once

class QVUIIDGenerator;

class QVUIIDGeneratorDelegate
{
public:
    virtual ~QVUIIDGeneratorDelegate() = default;
    virtual void UIIDGeneratorDidResetCounter(QVUIIDGenerator *generator) = 0;
};
