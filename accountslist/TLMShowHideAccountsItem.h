// The row of the accounts list that shows or hides the hidden accounts: an object of its own so
// that the list can tell it from an account.
#pragma once

class TLMShowHideAccountsItem
{
};
