#pragma once

// The names of the till's top-level pages. Screens ask for a page by name;
// the app root registers what builds each one.
namespace Routes {
inline constexpr const char *Splash = "/splash";
inline constexpr const char *OwnerLogin = "/owner_login";
inline constexpr const char *Login = "/login";
inline constexpr const char *PostLoginSync = "/post_login_sync";
inline constexpr const char *Main = "/main";
} // namespace Routes
