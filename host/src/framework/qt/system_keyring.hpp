#pragma once

#include "framework/keyring.hpp"

#include <memory>

namespace nuvik::framework::detail {

// The desktop's keyring (the Secret Service) through QtKeychain.
std::shared_ptr<Keyring> system_keyring();

}  // namespace nuvik::framework::detail
