#pragma once

#include "ui/widgets/crm_icons.h"
#include "ui/widgets/dialog_card.h"
#include "ui/widgets/qiv_theme.h"

#include <QColor>
#include <QString>

class QDialog;
class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The building blocks the customer dialogs share, so their cards, buttons,
// badges and empty states look alike.
namespace CrmParts {

inline const QColor kAmber = QivTheme::amber();
inline const QColor kGreen = QivTheme::emerald();
inline const QColor kBlue = QivTheme::blue();
inline const QColor kOrange = QivTheme::orangeSoft();

// `colour` at `alpha` (0..1) over white, for tinted backgrounds.
QColor tint(const QColor &colour, qreal alpha);
// A stored group colour, "#RRGGBB" or "#AARRGGBB" (digits without the '#'
// read as ARGB); text that does not read as hex gives the primary colour.
QColor colourFromHex(QString hex);

using Card = DialogCard;
Card makeCard(const QString &objectName, int radius = 16);
// Adds an amber icon, the title and a close button (which rejects `dialog`)
// across the top of `card`; returns the title's column for the line under it.
QVBoxLayout *addHeader(QDialog *dialog, const Card &card, CrmIcons::Shape shape, int iconSize, const QString &title);
// Ends a form card with "Batal" (rejects) and a wider filled "Simpan";
// returns the save button for the form to connect.
QPushButton *addCancelSaveRow(QDialog *dialog, const Card &card);
// Ends a card with a quiet "Batal" (rejects) and a filled confirm button,
// right-aligned; returns the confirm button for the dialog to connect.
QPushButton *addCancelConfirmRow(
    QDialog *dialog, const Card &card, const QString &confirmText, const QString &confirmObjectName);
QLabel *titleLabel(const QString &text, QWidget *parent, int pointSize = 16);
QLabel *captionLabel(const QString &text, QWidget *parent);
QLineEdit *formField(const QString &label, const QString &objectName, QWidget *parent);
struct ScrollList
{
    QScrollArea *area = nullptr;
    QVBoxLayout *rows = nullptr;
};
// A frameless white scroll area whose rows stack in one column.
ScrollList makeScrollList(QWidget *parent, const QString &objectName);
// Takes the rows out of `rows` and deletes their widgets, keeping the last
// `keepLast` items (a closing stretch).
void clearRows(QLayout *rows, int keepLast = 0);
QLabel *iconLabel(CrmIcons::Shape shape, const QColor &colour, int size, QWidget *parent);
QPushButton *filledButton(const QString &text, const QString &objectName, QWidget *parent,
    const QColor &colour = QColor(), bool withAddIcon = false);
QPushButton *outlinedButton(const QString &text, const QString &objectName, QWidget *parent);
QPushButton *textButton(
    const QString &text, const QString &objectName, QWidget *parent, const QColor &colour, bool withAddIcon = false);
// A square button showing only an icon.
QPushButton *iconButton(
    CrmIcons::Shape shape, const QColor &colour, const QString &objectName, QWidget *parent, int side = 30);
QPushButton *closeButton(QWidget *parent);
QFrame *divider(QWidget *parent, int indent = 0);
// An endless progress bar, named "loadingIndicator".
QProgressBar *spinner(QWidget *parent);
// A "Simpan" button that shows a small spinner instead of its text while busy.
void setBusy(QPushButton *button, bool busy, const QString &idleText);
bool isBusy(const QPushButton *button);
// A small rounded label in `colour` on a light tint of it.
QLabel *badge(const QString &text, const QColor &colour, const QString &objectName, QWidget *parent);

} // namespace CrmParts
