/*
 * Builds the card on which a category's name and icon are typed, and turns that text into a stored
 * record. The constructor fills the fields from the given category, or leaves the name blank for a
 * new one, and the icon palette can overwrite the icon field. Saving lets CategoryRules check the
 * name and build the write, then stores it. After that the upload starts, the dialog closes and
 * the opener's callback runs, in that order. A refused name or a failed store shows a notice
 * instead, with the dialog still open.
 */
#include "features/products/category_form_dialog.h"

#include "features/products/icon_palette_dialog.h"
#include "services/catalogue/category_rules.h"
#include "ui/widgets/catalogue_form_parts.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Started and left to run: nothing on the device records whether the
// cloud took the category, so its answer only reaches the debug log.
QCoro::Task<void> uploadCategoryOnce(std::function<QCoro::Task<bool>(OrderedJson, QString)> upload, OrderedJson item)
{
    // Both parameters are taken by value, so they live in the coroutine's frame. The dialog may be
    // closed and deleted while this line is still waiting; a reference to one of its members would
    // dangle.
    const bool accepted = co_await upload(std::move(item), QStringLiteral("category"));
    if (!accepted)
        QIV_DEBUG("Category") << "upload not accepted; the category stays on this device";
}

} // namespace

CategoryFormDialog::CategoryFormDialog(QWidget *context, const std::optional<CategoryRecord> &category,
    std::function<void()> onSaved, Collaborators collaborators)
    : QivModalBarrier(context), m_with(std::move(collaborators)), m_category(category), m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("categoryFormLayer"));
    setMaxCardWidth(420);
    auto *card = CatalogueFormParts::card(QStringLiteral("categoryFormCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);
    auto *title = new QLabel(m_category ? QStringLiteral("Ubah Kategori") : QStringLiteral("Tambah Kategori"), card);
    title->setObjectName(QStringLiteral("categoryFormTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    column->addWidget(title);
    m_name
        = CatalogueFormParts::field(column, QStringLiteral("Nama Kategori"), QStringLiteral("categoryName"), QString());
    // A stored category may have no name; the field is then blank, and the name has to pass the
    // refusal check in save() like any other.
    if (m_category)
        m_name->setText(m_category->name.value_or(QString()));
    column->addWidget(CatalogueFormParts::label(QStringLiteral("Ikon (Emoji)"), card));
    auto *iconRow = new QHBoxLayout;
    m_icon = CatalogueFormParts::lineEdit(QStringLiteral("categoryIcon"), QString(), card);
    m_icon->setText(CategoryRules::formIcon(m_category));
    iconRow->addWidget(m_icon, 1);
    auto *palette = new QPushButton(QStringLiteral("\U0001F600"), card);
    palette->setObjectName(QStringLiteral("categoryPaletteButton"));
    palette->setFixedSize(42, 42);
    palette->setStyleSheet(QivTheme::css(QStringLiteral(
        "QPushButton { font-size: 18pt; background: @subtleFill; border: none; border-radius: @radiusButton; }")));
    connect(palette, &QPushButton::clicked, this, &CategoryFormDialog::openPalette);
    iconRow->addWidget(palette);
    column->addLayout(iconRow);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = CatalogueFormParts::textButton(QStringLiteral("Batal"), QStringLiteral("categoryCancel"), card);
    connect(cancel, &QPushButton::clicked, this, [this] { done(Rejected); });
    actions->addWidget(cancel);
    auto *saveButton
        = CatalogueFormParts::primaryButton(QStringLiteral("Simpan"), QStringLiteral("categorySave"), card);
    connect(saveButton, &QPushButton::clicked, this, &CategoryFormDialog::save);
    actions->addWidget(saveButton);
    column->addLayout(actions);
    setCard(card);
}

void CategoryFormDialog::openPalette()
{
    // The palette reports its choice through a callback, so the field is held by a QPointer: if
    // this form has gone by then, the choice is dropped.
    QPointer<QLineEdit> icon = m_icon;
    auto *palette = new IconPaletteDialog(this, [icon](const QString &chosen) {
        if (icon)
            icon->setText(chosen);
    });
    connect(palette, &QDialog::finished, palette, &QObject::deleteLater);
    palette->open();
}

void CategoryFormDialog::save()
{
    if (const std::optional<QString> refused = CategoryRules::refusal(m_name->text())) {
        QivSnackBar::show(this, *refused, QivDialogType::error, 4000);
        return;
    }
    // One write holds both what is stored and the item for the cloud, built from the same texts
    // and the same moment, so the two cannot differ by an edit or a clock tick in between.
    const CategoryWrite write
        = CategoryRules::write(m_category, m_name->text(), m_icon->text(), m_with.now ? m_with.now() : Clock::now());
    Result<void> saved = m_with.records->saveCategory(write);
    if (!saved) {
        QIV_DEBUG("Category") << "save failed: " + saved.errorMessage();
        QivSnackBar::show(this, QStringLiteral("Gagal menyimpan: ") + saved.errorMessage(), QivDialogType::error);
        return;
    }
    // Reached only after the store succeeded, so the cloud is not sent a category this device
    // failed to keep.
    if (m_with.upload)
        uploadCategoryOnce(m_with.upload, write.uploadItem);
    // Closing emits finished(), which the opener may use to delete the form, so the callback is
    // copied out first and no member is touched after done().
    std::function<void()> onSaved = m_onSaved;
    done(Accepted);
    if (onSaved)
        onSaved();
}
