#pragma once

#include "models/user.h"

#include <QDateTime>

#include <functional>
#include <optional>

class AuthProvider;

// The running shift and the employee signed in to it, as the shift services
// read and end them. They hold these functions, not the sign-in provider:
// a service then needs no provider to be tested, and the provider's own
// floor never has to know the services.
struct ShiftSession
{
    std::function<std::optional<User>()> signedInUser;
    std::function<std::optional<QDateTime>()> shiftStart;
    std::function<double()> openingCash;
    // The closing's last steps: the shift ends, then the employee signs out.
    std::function<void()> endShift;
    std::function<void()> signOut;

    // The session of the till's sign-in; `auth` outlives the services.
    static ShiftSession over(AuthProvider &auth);
};
