// The steps that give the user read and write permission on an item, with a link to the help page
// on permissions: the message of every alert that refuses a place for want of permission.
#pragma once

#include <QString>

// Styled text (HTML).
QString TLMPermissionStepsMessage();
