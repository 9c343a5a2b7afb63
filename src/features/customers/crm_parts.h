#pragma once

#include "features/customers/crm_icons.h"

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The building blocks the customer dialogs share, so their cards, buttons,
// badges and empty states look alike.
namespace CrmParts {

inline const QColor kAmber = QColor::fromRgba(0xFFF59E0B);
inline const QColor kGreen = QColor::fromRgba(0xFF10B981);
inline const QColor kBlue = QColor::fromRgba(0xFF3B82F6);
inline const QColor kOrange = QColor::fromRgba(0xFFF97316);

// `colour` at `alpha` (0..1) over white, for tinted backgrounds.
QColor tint(const QColor &colour, qreal alpha);

struct Card
{
    QFrame *frame = nullptr;
    QVBoxLayout *column = nullptr;
};
Card makeCard(const QString &objectName, int radius = 16);
QLabel *titleLabel(const QString &text, QWidget *parent, int pointSize = 16);
QLabel *captionLabel(const QString &text, QWidget *parent);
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
