/*
 * Shows and edits one outlet's details and logo in a form that exists only after the stored row
 * has been read. The constructor puts up a spinner and starts loadOf, which hands the row, or
 * defaults when there is none, to buildForm. From then on the edits live in the line edits and in
 * m_logoPath, and save takes a snapshot of them for saveOf to write. pickLogo, clearLogo and save
 * use widgets that are null until buildForm has run, so they need isLoaded() to be true. Both
 * coroutines are static and hold a QPointer plus their own copy of the collaborators, so the page
 * may be destroyed while one is waiting.
 */
#include "features/settings/outlet_info_page.h"

#include "services/pos/product_image_cache.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace Qt::StringLiterals;

// Applies to the built-in file dialog alone; a pickImage callback makes its own choice of files.
const QString kImagesFilter = u"Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"_s;

// A shop with an awning: the logo's place while there is none to show.
QPixmap storefront(const QColor &colour, int size)
{
    // Used at 22 for the title and at 56 for the empty logo with the same coordinates, so fitting
    // them to the size is left to strokeCanvas.
    return QivIcons::strokeCanvas(size, 1.0, colour, [](QPainter &painter) {
        // The first point is repeated at the end because drawPolyline does not join the last point
        // to the first.
        painter.drawPolyline(
            QPolygonF({ QPointF(3, 9), QPointF(5, 4), QPointF(19, 4), QPointF(21, 9), QPointF(3, 9) }));
        painter.drawPolyline(QPolygonF({ QPointF(5, 11), QPointF(5, 20), QPointF(19, 20), QPointF(19, 11) }));
        painter.drawRect(QRectF(10, 14, 4, 6));
    });
}

QPixmap camera(const QColor &colour, int size)
{
    // The lens is centred on the body: (3 + 21) / 2 = 12 across and (7 + 20) / 2 = 13.5 down.
    return QivIcons::strokeCanvas(size, 1.0, colour, [](QPainter &painter) {
        painter.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        painter.drawPolyline(QPolygonF({ QPointF(8, 7), QPointF(10, 4), QPointF(14, 4), QPointF(16, 7) }));
        painter.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
    });
}

// A floppy disk: the save button's picture.
QPixmap saveDisk(const QColor &colour, int size)
{
    return QivIcons::strokeCanvas(size, 1.0, colour, [](QPainter &painter) {
        // The step from (16.5, 4) to (20, 7.5) is the cut corner; the outline is closed by
        // repeating its first point.
        painter.drawPolyline(QPolygonF(
            { QPointF(4, 4), QPointF(16.5, 4), QPointF(20, 7.5), QPointF(20, 20), QPointF(4, 20), QPointF(4, 4) }));
        painter.drawRect(QRectF(8, 4, 7, 5));
        painter.drawRect(QRectF(7.5, 13, 9, 7));
    });
}

// Fills a size by size circle with the middle of the image and leaves the corners transparent.
// Callers test for a null image first.
QPixmap circled(const QImage &image, int size)
{
    QPixmap out(size, size);
    // A new pixmap has undefined contents, so the corners outside the circle must be cleared
    // before painting.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, size, size));
    painter.setClipPath(clip);
    // Expanding makes the shorter side fit and lets the longer one overhang, so no gap shows
    // inside the circle. A 400 x 200 image at size 120 becomes 240 x 120 and is drawn from x =
    // (120 - 240) / 2 = -60, which cuts 60 pixels off each side.
    const QImage covered = image.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QPointF((size - covered.width()) / 2.0, (size - covered.height()) / 2.0), covered);
    return out;
}

QString fieldStyle(bool readOnly)
{
    // The background goes in after the outer text has been through css(), so its own token needs a
    // separate css() call; otherwise "@subtleFill" would reach the style sheet unresolved.
    return QivTheme::css(u"QLineEdit { background: %1; border: 1px solid @border; border-radius: @radiusChip; "
                         "padding: 8px 10px; color: @textOnSurface; }"_s)
        .arg(QivTheme::css(readOnly ? u"@subtleFill"_s : u"@inputFill"_s));
}

} // namespace

OutletInfoPage::OutletInfoPage(Collaborators with, QWidget *parent) : QWidget(parent), m_with(std::move(with))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_loading = new QivSpinner(36, QivTheme::primary(), this);
    m_loading->setObjectName(u"outletInfoLoading"_s);
    outer->addWidget(m_loading, 0, Qt::AlignCenter);
    // Must come after the spinner and the layout are set up: without a settings source loadOf
    // never waits, and buildForm then runs inside this constructor. The returned task is dropped,
    // as a QCoro task carries on without its handle.
    loadOf(QPointer<OutletInfoPage>(this), m_with);
}

// The by-value copy of the collaborators keeps the settings source alive through the read, even if
// the page goes away meanwhile.
QCoro::Task<void> OutletInfoPage::loadOf(QPointer<OutletInfoPage> self, Collaborators with)
{
    std::optional<OutletInfoFields> stored;
    if (with.settings)
        stored = co_await with.settings->read();
    // The page may have been destroyed during the read. A missing source and a missing row take
    // the same path to the defaults of fromRow.
    if (self)
        self->buildForm(stored ? *stored : OutletInfoFields::fromRow(std::nullopt));
}

// Runs once, from loadOf, and creates every widget that the other methods use.
void OutletInfoPage::buildForm(const OutletInfoFields &fields)
{
    m_logoPath = fields.logoPath;
    // The constructor installed a QVBoxLayout, which makes the static cast valid. Further down,
    // the local variable named layout hides the method of that name.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    // Deleting the spinner also takes it out of the layout, and the QPointer becomes null.
    delete m_loading;
    auto *card = new QFrame;
    card->setObjectName(u"outletInfoCard"_s);
    // QLabel derives from QFrame, so a plain QFrame selector would draw this border around the
    // labels inside the card too; the object name limits it to the card.
    card->setStyleSheet(QivTheme::css(u"QFrame#outletInfoCard { background: white; border: 1px solid @border; "
                                      "border-radius: @radiusPanel; }"_s));
    QivTheme::applyShadow(card, QivTheme::shadowSm());
    outer->addWidget(card);
    outer->addStretch(1);

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    auto *titleIcon = new QLabel;
    titleIcon->setPixmap(storefront(QivTheme::primary(), 22));
    titleRow->addWidget(titleIcon);
    auto *title = new QLabel(u"Informasi Outlet"_s);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    // Creates m_logo and m_clearLogo, which refreshLogo needs further down.
    layout->addWidget(buildLogoBlock());

    auto *info = new QFrame;
    info->setObjectName(u"outletInfoNote"_s);
    info->setStyleSheet(QivTheme::css(
        u"QFrame#outletInfoNote { background: @blueFill; border: 1px solid @blue; border-radius: @radiusButton; }"_s));
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(12, 10, 12, 10);
    auto *infoIcon = new QLabel;
    infoIcon->setPixmap(QivIcons::pixmap(QivIcons::Shape::InfoCircleFilled, QivTheme::blue(), 18));
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    auto *infoText = new QLabel(u"Nama, alamat & telepon outlet diatur dari Dashboard dan otomatis tersinkron. "
                                "Ubah di Dashboard > Pengaturan Outlet."_s);
    infoText->setWordWrap(true);
    infoText->setStyleSheet(QivTheme::css(u"color: @blueDeep; border: none;"_s));
    infoRow->addWidget(infoText, 1);
    layout->addWidget(info);

    // isLoaded() tests m_nama, so it turns true here. The read-only fields cannot be typed in, but
    // currentFields still reads them and passes them on with the rest.
    m_nama = addField(layout, u"Nama Outlet (dari Dashboard)"_s, fields.namaOutlet, "namaField", true);
    m_alamat = addField(layout, u"Alamat"_s, fields.alamat, "alamatField", true);
    m_telepon = addField(layout, u"Nomor Telepon (dari Dashboard)"_s, fields.telepon, "teleponField", true);
    m_footer = addField(layout, u"Footer Struk"_s, fields.footer, "footerField", false);

    auto *line = new QFrame;
    line->setFixedHeight(1);
    QivTheme::setRole(line, QivTheme::Role::Divider);
    layout->addWidget(line);

    auto *codes = new QHBoxLayout;
    codes->setSpacing(12);
    auto *tenantColumn = new QVBoxLayout;
    m_tenant = addField(tenantColumn, u"Tenant ID"_s, fields.tenantId, "tenantField", false);
    auto *outletColumn = new QVBoxLayout;
    m_outletId = addField(outletColumn, u"Outlet ID"_s, fields.outletId, "outletIdField", false);
    codes->addLayout(tenantColumn, 1);
    codes->addLayout(outletColumn, 1);
    // The two columns had no parent widget while they were filled; joining them to the card's
    // layout is what gives their fields the card as parent.
    layout->addLayout(codes);

    auto *saveButton = new QPushButton(u"Simpan Info Outlet"_s);
    saveButton->setObjectName(u"saveOutletInfoButton"_s);
    saveButton->setIcon(QIcon(saveDisk(QivTheme::onPrimary(), 18)));
    saveButton->setMinimumHeight(46);
    saveButton->setCursor(Qt::PointingHandCursor);
    QivTheme::setRole(saveButton, QivTheme::Role::PrimaryButton);
    connect(saveButton, &QPushButton::clicked, this, &OutletInfoPage::save);
    layout->addSpacing(6);
    layout->addWidget(saveButton);

    refreshLogo();
    // Built into a page that may already be shown.
    card->show();
}

// Builds the logo circle, its two buttons and the link to the image cache. The picture itself is
// set by refreshLogo.
QWidget *OutletInfoPage::buildLogoBlock()
{
    auto *block = new QWidget;
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(6);

    auto *holder = new QWidget;
    holder->setFixedSize(kLogoSize, kLogoSize);
    // The holder has no layout, so that the pick button can overlap the logo. The 60px radius
    // below is half of kLogoSize and has to change with it.
    m_logo = new QLabel(holder);
    m_logo->setObjectName(u"outletLogo"_s);
    m_logo->setGeometry(0, 0, kLogoSize, kLogoSize);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setStyleSheet(
        QivTheme::css(u"QLabel#outletLogo { background: @subtleFill; border: 1px solid @borderStrong; "
                      "border-radius: 60px; }"_s));
    auto *pick = new QPushButton(holder);
    pick->setObjectName(u"pickLogoButton"_s);
    pick->setFixedSize(34, 34);
    // Puts the button in the lower right corner, at 120 - 34 = 86 both ways. It is created after
    // the logo label, so it is stacked above it.
    pick->move(kLogoSize - 34, kLogoSize - 34);
    pick->setIcon(QIcon(camera(QivTheme::onPrimary(), 18)));
    pick->setCursor(Qt::PointingHandCursor);
    pick->setStyleSheet(
        QivTheme::css(u"QPushButton { background: @primary; border: 2px solid white; border-radius: 17px; }"_s));
    connect(pick, &QPushButton::clicked, this, &OutletInfoPage::pickLogo);
    layout->addWidget(holder, 0, Qt::AlignHCenter);

    auto *caption = new QLabel(u"Logo Outlet & Struk"_s);
    QivTheme::setRole(caption, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    layout->addWidget(caption, 0, Qt::AlignHCenter);

    m_clearLogo = new QPushButton(u"Hapus Logo"_s);
    m_clearLogo->setObjectName(u"clearLogoButton"_s);
    m_clearLogo->setCursor(Qt::PointingHandCursor);
    m_clearLogo->setStyleSheet(QivTheme::css(u"QPushButton { border: none; color: @danger; font-weight: 600; }"_s));
    connect(m_clearLogo, &QPushButton::clicked, this, &OutletInfoPage::clearLogo);
    layout->addWidget(m_clearLogo, 0, Qt::AlignHCenter);

    if (m_with.images) {
        // The key must be built with the same size that refreshLogo requests, or it would not
        // match. m_logoPath is read when the signal arrives, so an image that settles after
        // another logo was chosen is ignored.
        connect(m_with.images, &ProductImageCache::settled, this, [this](const QString &key) {
            if (m_logoPath && key == ProductImageCache::keyFor(*m_logoPath, QSize(kLogoSize, kLogoSize)))
                refreshLogo();
        });
    }
    return block;
}

QLineEdit *OutletInfoPage::addField(
    QVBoxLayout *layout, const QString &label, const QString &text, const char *name, bool readOnly)
{
    auto *caption = new QLabel(label);
    caption->setStyleSheet(QivTheme::css(u"color: @textStrong; font-weight: 600; border: none;"_s));
    layout->addWidget(caption);
    auto *field = new QLineEdit(text);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(readOnly);
    field->setStyleSheet(fieldStyle(readOnly));
    layout->addWidget(field);
    return field;
}

// Brings the picture and the remove button in line with m_logoPath; call it after each change of
// that path.
void OutletInfoPage::refreshLogo()
{
    m_clearLogo->setVisible(m_logoPath.has_value());
    QImage image;
    // The prefix matches "https" addresses as well. A null image from the cache leaves the label
    // empty until settled calls this method again.
    if (m_logoPath && m_logoPath->startsWith(u"http"_s)) {
        if (m_with.images)
            image = m_with.images->request(*m_logoPath, QSize(kLogoSize, kLogoSize));
        // While it loads, or when it cannot, the light fill shows through.
        m_logo->setPixmap(image.isNull() ? QPixmap() : circled(image, kLogoSize));
        return;
    }
    // A file that is gone and a file that cannot be decoded both leave the image null and end with
    // the storefront.
    if (m_logoPath && QFileInfo(*m_logoPath).isFile())
        image = QImage(*m_logoPath);
    m_logo->setPixmap(image.isNull() ? storefront(QivTheme::textFaint(), 56) : circled(image, kLogoSize));
}

void OutletInfoPage::pickLogo()
{
    std::optional<QString> picked;
    if (m_with.pickImage) {
        // A callback replaces the file dialog entirely. Its nullopt or empty string counts as a
        // cancel, just as the dialog's empty path does.
        picked = m_with.pickImage(this);
    } else {
        const QString path = QFileDialog::getOpenFileName(this, u"Pilih Logo"_s, QString(), kImagesFilter);
        if (!path.isEmpty())
            picked = path;
    }
    if (!picked || picked->isEmpty())
        return;
    // The page keeps the path of the copy, not of the picked file. If the copy fails, the earlier
    // logo stays in place.
    const Result<QString> copy
        = OutletInfoFields::copyLogo(*picked, m_with.documentsDir, m_with.now().toMSecsSinceEpoch());
    if (!copy.isOk()) {
        QIV_DEBUG("Settings") << "logo copy failed: " + copy.errorMessage();
        return;
    }
    m_logoPath = copy.value();
    refreshLogo();
}

void OutletInfoPage::clearLogo()
{
    // The file stays on disk; nothing is written until the save.
    m_logoPath.reset();
    refreshLogo();
}

// Gathers the texts and the logo path as they stand now; trimmed() is applied last, to the
// complete set.
OutletInfoFields OutletInfoPage::currentFields() const
{
    OutletInfoFields fields;
    fields.namaOutlet = m_nama->text();
    fields.alamat = m_alamat->text();
    fields.telepon = m_telepon->text();
    fields.footer = m_footer->text();
    fields.tenantId = m_tenant->text();
    fields.outletId = m_outletId->text();
    fields.logoPath = m_logoPath;
    return fields.trimmed();
}

void OutletInfoPage::save()
{
    // The fields are read before the coroutine starts, so typing during the reload does not alter
    // what is written.
    saveOf(QPointer<OutletInfoPage>(this), m_with, currentFields());
}

// Stores first, then reloads the process-wide settings so that they pick up the new row, then
// reports. Without a settings source it ends silently.
QCoro::Task<void> OutletInfoPage::saveOf(QPointer<OutletInfoPage> self, Collaborators with, OutletInfoFields fields)
{
    if (!with.settings)
        co_return;
    const Result<void> saved = with.settings->save(fields, with.now());
    // A failed store goes to the log and skips both the reload and the success message.
    if (!saved.isOk()) {
        QIV_WARN("Settings") << "outlet info save failed: " + saved.errorMessage();
        co_return;
    }
    if (with.reloadOutletInfo)
        co_await with.reloadOutletInfo();
    // The reload may have outlasted the page, so the pointer is tested again before it serves as
    // the snack bar's parent.
    if (self)
        QivSnackBar::show(self.data(), u"Info outlet berhasil disimpan"_s, QivDialogType::success);
}
