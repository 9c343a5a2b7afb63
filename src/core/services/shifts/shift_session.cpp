/*
 * Binds the session's five functions to one AuthProvider, captured by reference, so each read asks
 * for the current value and none is a snapshot.
 */
#include "services/shifts/shift_session.h"

#include "providers/auth_provider.h"

ShiftSession ShiftSession::over(AuthProvider &auth)
{
    ShiftSession session;
    session.signedInUser = [&auth] { return auth.currentUser(); };
    session.shiftStart = [&auth] { return auth.shiftStartTime(); };
    session.openingCash = [&auth] { return auth.initialCash(); };
    session.endShift = [&auth] { auth.closeShift(); };
    session.signOut = [&auth] { auth.logoutUser(); };
    return session;
}
