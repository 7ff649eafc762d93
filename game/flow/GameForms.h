#pragma once

#include <optional>
#include <string_view>

#include "appfw/base/UserData.h"

namespace Brindle {

// Opens the UI form `formName` ("Settle/SettleView") in `groupName`, one instance only (nothing
// when it is already open or loading) and not pausing the forms it covers. Returns the request's
// serial id; empty when nothing was asked for. Without a UI service it logs an error naming the form.
std::optional<int> OpenSingleForm(std::string_view formName, std::string_view groupName,
                                  appfw::UserData userData);

}  // namespace Brindle
