/*
 * Builds the styled widgets and page scaffolding of the catalogue forms and lists, and runs the
 * ask-then-delete sequence for a row. The builders are static and keep no state: they hand back
 * widgets with object names and styles set, and the caller connects the signals. Small builders
 * feed larger ones, as field() uses label() and lineEdit(), and addBodyAndActions() uses the two
 * button builders. Colours are written as "@" roles that QivTheme::css() resolves.
 */
#include "ui/widgets/catalogue_form_parts.h"

#include "ui/widgets/catalogue_icons.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

QFrame *CatalogueFormParts::card(const QString &objectName)
{
    // Created without a parent, so the caller has to place it in a layout or give it one, or else
    // delete it.
    auto *card = new QFrame;
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the fill and the rounding to this frame; a bare rule would pass down
    // to the widgets inside it.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 16px; }").arg(objectName));
    return card;
}

QLabel *CatalogueFormParts::label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QivTheme::css(QStringLiteral("color: @textStrong; font-size: 13px; font-weight: 700;")));
    return label;
}

QLineEdit *CatalogueFormParts::lineEdit(const QString &objectName, const QString &hint, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(42);
    edit->setStyleSheet(QivTheme::css(QStringLiteral(
        "QLineEdit { background: @inputFill; border: none; border-radius: 10px; padding: 0 10px; font-size: 14px; }"
        "QLineEdit:disabled { color: @textFaint; background: @subtleFill; }")));
    return edit;
}

QLineEdit *CatalogueFormParts::field(QVBoxLayout *column, const QString &labelText, const QString &objectName,
    const QString &hint, const QString &prefix)
{
    // The column must already belong to a widget, because that widget becomes the parent of the
    // label, the field and the prefix.
    QWidget *parent = column->parentWidget();
    column->addWidget(label(labelText, parent));
    auto *edit = lineEdit(objectName, hint, parent);
    // With a prefix, the two share a row in which only the field stretches; without one, the field
    // goes straight into the column.
    if (!prefix.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *prefixLabel = new QLabel(prefix, parent);
        prefixLabel->setStyleSheet(QivTheme::captionStyle(14));
        row->addWidget(prefixLabel);
        row->addWidget(edit, 1);
        column->addLayout(row);
    } else {
        column->addWidget(edit);
    }
    return edit;
}

QPushButton *CatalogueFormParts::primaryButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(42);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QivTheme::css(QStringLiteral(
        "QPushButton { background: @primary; color: white; border: none; border-radius: 10px; padding: 0 18px; "
        "font-weight: 700; }")));
    return button;
}

QPushButton *CatalogueFormParts::textButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(42);
    button->setStyleSheet(QivTheme::textButtonStyle());
    return button;
}

QPushButton *CatalogueFormParts::floatingButton(
    const QString &text, const QString &objectName, const QString &colourRole, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setIcon(CatalogueIcons::icon(CatalogueIcons::Shape::Plus, Qt::white, 20));
    button->setCursor(Qt::PointingHandCursor);
    // The role is inserted before css() runs, so a name such as "@primary" in colourRole is
    // resolved together with the rest of the sheet.
    button->setStyleSheet(QivTheme::css(QStringLiteral(
        "QPushButton { background: %1; color: white; border: none; border-radius: 24px; padding: 0 20px; "
        "font-size: 14px; font-weight: 700; }")
                                            .arg(colourRole)));
    return button;
}

QPushButton *CatalogueFormParts::iconButton(const QIcon &icon, const QString &objectName, QSize size, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFixedSize(size);
    button->setIcon(icon);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 10px;"
                                     " padding: 0px; min-width: 0px; min-height: 0px; }"
                                     "QPushButton:hover, QPushButton:checked { background: @subtleFill; }")));
    return button;
}

void CatalogueFormParts::placeFloating(QPushButton *button, QWidget *page)
{
    // The width is the text's own plus 16, but at least 180: a hint of 150 gives 180, and a hint
    // of 200 gives 216.
    const int width = qMax(button->sizeHint().width() + 16, 180);
    // The button sits 20 from the right and bottom edges and is 48 high, so it takes up the lowest
    // 68 pixels, inside the 88 that addCardListPage() keeps free. The position is fixed by hand
    // and not by a layout, so this has to be called again whenever the page changes size.
    button->setGeometry(page->width() - width - 20, page->height() - 48 - 20, width, 48);
    // Keeps the button above siblings that were added to the page later and would cover it.
    button->raise();
}

void CatalogueFormParts::addLoadingPage(QStackedWidget *pages, const QString &objectName)
{
    auto *loading = new QWidget(pages);
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *progress = new QProgressBar(loading);
    progress->setObjectName(objectName);
    // An equal minimum and maximum of 0 puts a QProgressBar into its busy state, with no
    // percentage to show.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    loadingColumn->addWidget(progress, 0, Qt::AlignCenter);
    pages->addWidget(loading);
}

QVBoxLayout *CatalogueFormParts::addCardListPage(QStackedWidget *pages, const QString &objectName)
{
    auto *scroll = new QScrollArea(pages);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QivTheme::transparentScrollStyle());
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    // Room at the bottom for the floating add button.
    contentColumn->setContentsMargins(16, 16, 16, 88);
    // The cards get a layout of their own inside the content column. Rows appended to the returned
    // list therefore stay above the stretch, which takes up the spare height and keeps a short
    // list at the top.
    auto *list = new QVBoxLayout;
    list->setSpacing(8);
    contentColumn->addLayout(list);
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    pages->addWidget(scroll);
    return list;
}

QLabel *CatalogueFormParts::chip(
    const QString &text, const QString &colourRole, const QString &fillRole, const QString &objectName, QWidget *parent)
{
    auto *chip = new QLabel(text, parent);
    chip->setObjectName(objectName);
    // Both roles are inserted before css() resolves them, as in floatingButton().
    chip->setStyleSheet(QivTheme::css(QStringLiteral("color: %1; background: %2; border: none; border-radius: 8px; "
                                                     "padding: 2px 8px; font-size: 11px; font-weight: 600;")
                                          .arg(colourRole, fillRole)));
    // Maximum stops a layout from stretching the chip beyond its text, so the pale fill stays
    // tight around it.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

bool CatalogueFormParts::confirmDelete(QWidget *page, const Confirm &confirm, const QString &title,
    const QString &message, const QString &logTag, const std::function<Result<void>()> &remove)
{
    // Events are still handled while the question is open, so the page can be destroyed before the
    // answer arrives. The guarded pointer then turns null and the deletion is not run.
    QPointer<QWidget> self(page);
    // A given `confirm` replaces the dialog entirely. A dialog that ends without an answer counts
    // as a refusal.
    const bool confirmed = confirm ? confirm(page, title, message)
                                   : QivDialog::show(page, title, message, QivDialogType::warning,
                                       QStringLiteral("Hapus"), QStringLiteral("Batal"))
                                         .value_or(false);
    // Returns false without any message; only a deletion that was tried and failed is reported to
    // the user.
    if (!confirmed || !self || !remove)
        return false;
    const Result<void> deleted = remove();
    if (!deleted) {
        qCDebug(lcQiv).noquote() << QLatin1Char('[') + logTag + QLatin1Char(']')
                                 << "delete failed: " + deleted.errorMessage();
        QivSnackBar::show(page, QStringLiteral("Gagal menghapus: ") + deleted.errorMessage(), QivDialogType::error);
        return false;
    }
    return true;
}

std::pair<QPushButton *, QPushButton *> CatalogueFormParts::addBodyAndActions(QVBoxLayout *outer, QWidget *card,
    QWidget *body, QWidget *context, int minHeight, const QString &cancelName, const QString &saveText,
    const QString &saveName)
{
    auto *scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QivTheme::whiteScrollStyle());
    // The scroll area takes ownership of the body here, whatever parent it had before.
    scroll->setWidget(body);
    // The cap leaves 130 for the title and the buttons. A window 1000 high gives 850 - 130 = 720;
    // one 300 high gives 125, so a minHeight of 200 wins. Without a context there is no cap.
    if (QWidget *window = context ? context->window() : nullptr)
        scroll->setMaximumHeight(qMax(minHeight, int(window->height() * 0.85) - 130));
    outer->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = textButton(QStringLiteral("Batal"), cancelName, card);
    actions->addWidget(cancel);
    auto *save = primaryButton(saveText, saveName, card);
    actions->addWidget(save);
    outer->addLayout(actions);
    return { cancel, save };
}
