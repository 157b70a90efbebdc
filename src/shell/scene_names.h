// The scenes the scripts open by name, written once; the scene files carry the same names.
#pragma once

#include <string_view>

namespace game {

inline constexpr std::string_view kHouseScene = "House Scene";
// The hub as the game first opens it, loaded in the background at start-up.
inline constexpr std::string_view kOpeningHouseScene = "House Scene2";
inline constexpr std::string_view kKitchenScene = "Kitchen Scene";
inline constexpr std::string_view kBedroomScene = "Room Scene";
inline constexpr std::string_view kWideLivingRoomScene = "Living Room Scene";
inline constexpr std::string_view kNarrowLivingRoomScene = "Living Room Scene 1";

}  // namespace game
