#pragma once

#include "ui/widgets/dialog_card.h"
#include "ui/widgets/qiv_theme.h"

#include <QColor>
#include <QString>

class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The building blocks the table screen's dialogs share, so every card,
// title and button of the floor flows looks alike.
namespace TableDialogParts {

inline const QColor kOccupied = QivTheme::secondary();
inline const QColor kReserved = QivTheme::amber();
inline const QColor kAvailable = QivTheme::emerald();
// The colour of a table status: red, amber or green.
QColor statusColour(const QString &status);

using Card = DialogCard;
Card makeCard(const QString &objectName, int radius);
QLabel *titleLabel(const QString &text, QWidget *parent);
QLabel *bodyLabel(const QString &text, QWidget *parent);
QPushButton *textButton(const QString &text, const QString &objectName, QWidget *parent, const QColor &colour);
QPushButton *filledButton(const QString &text, const QString &objectName, QWidget *parent, const QColor &colour);
// Ends the card with "Batal" (rejects) and a filled confirm button (accepts),
// right-aligned; returns the confirm button.
QPushButton *addCancelConfirmRow(
    QDialog *dialog, const Card &card, const QString &confirmText, const QString &confirmObjectName);
// The height of a list of `rows` rows that shows only whole rows, at most
// `maxHeight`: a table is never cut in half at the bottom of a picker.
int wholeRowsHeight(int rowHeight, int spacing, int rows, int maxHeight);
// Capitalises the first letter of every word as it is typed, keeping the cursor.
void capitaliseWordsAsTyped(QLineEdit *field);

} // namespace TableDialogParts
