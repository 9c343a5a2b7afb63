#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The building blocks the table screen's dialogs share, so every card,
// title and button of the floor flows looks alike.
namespace TableDialogParts {

inline const QColor kOccupied = QColor::fromRgba(0xFFE53935);
inline const QColor kReserved = QColor::fromRgba(0xFFF59E0B);
inline const QColor kAvailable = QColor::fromRgba(0xFF10B981);
// The colour of a table status: red, amber or green.
QColor statusColour(const QString &status);

struct Card
{
    QFrame *frame = nullptr;
    QVBoxLayout *column = nullptr;
};
Card makeCard(const QString &objectName, int radius);
QLabel *titleLabel(const QString &text, QWidget *parent);
QLabel *bodyLabel(const QString &text, QWidget *parent);
QPushButton *textButton(const QString &text, const QString &objectName, QWidget *parent, const QColor &colour);
QPushButton *filledButton(const QString &text, const QString &objectName, QWidget *parent, const QColor &colour);

} // namespace TableDialogParts
