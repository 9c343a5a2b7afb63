#pragma once

#include <QString>

// The one comparison of a typed PIN with a stored one, for every screen and
// provider that checks a PIN. Its duration depends only on the longer of
// the two lengths, never on where the texts first differ.
namespace PinComparison {

bool matches(const QString &entered, const QString &expected);

} // namespace PinComparison
