#pragma once

#include <QString>

class QFrame;
class QVBoxLayout;

// The white rounded card a modal dialog shows its content on, with the
// column its rows go into. Feature dialogs differ only in the corner radius
// and the room left under the last row.
struct DialogCard
{
    QFrame *frame = nullptr;
    QVBoxLayout *column = nullptr;

    static DialogCard make(const QString &objectName, int radius, int bottomMargin);
};
