#pragma once

#include "utils/result.h"

#include <QIcon>
#include <QSize>
#include <QString>

#include <functional>
#include <utility>

class QFrame;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;
class QSize;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The pieces the catalogue forms share, so their fields and buttons look
// alike: a white card, a bold label above a filled field, the buttons.
class CatalogueFormParts
{
public:
    CatalogueFormParts() = delete;

    static QFrame *card(const QString &objectName);
    static QLabel *label(const QString &text, QWidget *parent);
    static QLineEdit *lineEdit(const QString &objectName, const QString &hint, QWidget *parent);
    // A bold label above a filled field with a hint and an optional prefix
    // ("Rp"); the field is returned, both are added to `column`.
    static QLineEdit *field(QVBoxLayout *column, const QString &label, const QString &objectName, const QString &hint,
        const QString &prefix = QString());
    static QPushButton *primaryButton(const QString &text, const QString &objectName, QWidget *parent);
    static QPushButton *textButton(const QString &text, const QString &objectName, QWidget *parent);
    // The round extended button floating at the bottom right of a page.
    static QPushButton *floatingButton(
        const QString &text, const QString &objectName, const QString &colourRole, QWidget *parent);
    static void placeFloating(QPushButton *button, QWidget *page);
    // An icon-only button of `size` on a card (edit, delete, expand): no fill
    // and no padding of its own, so the application's filled, padded button
    // look neither paints over the icon nor squeezes it away.
    static QPushButton *iconButton(const QIcon &icon, const QString &objectName, QSize size, QWidget *parent);
    // The pages of a catalogue list: a turning bar while it loads, and the
    // scrolled column of cards (returned, for the rows), each added to `pages`.
    // A small rounded label in `colourRole` on a pale `fillRole` ("@blue",
    // "@blueFill"), the tags of the extras and promo cards.
    static QLabel *chip(const QString &text, const QString &colourRole, const QString &fillRole,
        const QString &objectName, QWidget *parent);
    static void addLoadingPage(QStackedWidget *pages, const QString &objectName);
    static QVBoxLayout *addCardListPage(QStackedWidget *pages, const QString &objectName);

    // Below a form's title: its `body` in a scroll area (at most 85 % of the
    // window less the title and buttons, at least `minHeight`), then "Batal"
    // and the save button at the right. Both buttons are returned (cancel,
    // save) for the form to connect.
    static std::pair<QPushButton *, QPushButton *> addBodyAndActions(QVBoxLayout *outer, QWidget *card, QWidget *body,
        QWidget *context, int minHeight, const QString &cancelName, const QString &saveText, const QString &saveName);

    using Confirm = std::function<bool(QWidget *context, const QString &title, const QString &message)>;
    // Asks before deleting a row (a warning with "Hapus" and "Batal", or
    // `confirm` when one is given); when the operator agrees, `page` is still
    // open and there is a `remove`, runs it. A failure is logged under
    // `logTag` and shown as "Gagal menghapus: " + the error. True when the
    // row was deleted.
    static bool confirmDelete(QWidget *page, const Confirm &confirm, const QString &title, const QString &message,
        const QString &logTag, const std::function<Result<void>()> &remove);
};
