/*
 * Lists the employees as cards and lets permitted roles add, edit and delete them. The constructor
 * fills in missing collaborators, decides from the signed-in role between the refusal and the
 * list, and loads the records. redraw() makes the cards from the loaded list, the search text and
 * the width, so searching and resizing read nothing again. A save goes from the form to the local
 * records, then to the cloud or the upload queue, and ends with a reload; a delete goes to the
 * records and reloads too. Pointers to the page and form are guarded wherever a dialog or an
 * upload can outlast them.
 */
#include "features/employee/employee_screen.h"

#include "cloud/api_sync_service.h"
#include "config/app_paths.h"
#include "features/employee/employee_form_dialog.h"
#include "models/mock_data.h"
#include "services/staff/employee_records.h"
#include "services/staff/employee_rules.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/fresh_file.h"
#include "utils/iso_time.h"
#include "utils/log.h"
#include "utils/new_id.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

constexpr int kJpegQuality = 85;
// Longest side of a stored photo in pixels; pickImage() shrinks larger images to it and leaves
// smaller ones alone.
constexpr int kPhotoMaxSide = 1024;

} // namespace

EmployeeScreen::EmployeeScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("EmployeeScreen"));
    setStyleSheet(QivTheme::css(QStringLiteral("QPushButton#addButton { background: @primary; color: white;"
                                               " border-radius: @radiusChip; padding: 8px 16px; }"
                                               "#employeeScreenAvatar { background: @primaryFill; color: @primary;"
                                               " border-radius: 24px; font-weight: 700; font-size: @fontXxxl; }")));
    // Must be filled before signedInRole() below, which calls it without a check. With nobody
    // signed in the role is an empty string.
    if (!m_with.signedInUser)
        m_with.signedInUser = []() -> std::optional<User> { return std::nullopt; };
    // An upload function passed in wins; otherwise one is made from the cloud service if there is
    // one. It captures just the service pointer, not the page.
    if (!m_with.upload && m_with.cloud)
        m_with.upload = [cloud = m_with.cloud](OrderedJson item, QString type) {
            return cloud->uploadSingleItem(std::move(item), std::move(type));
        };
    // Only a result equal to true counts as consent, so any other way of ending the dialog deletes
    // nothing.
    if (!m_with.confirmDelete)
        m_with.confirmDelete = [](QWidget *context, const QString &title, const QString &message) {
            return QivDialog::show(
                       context, title, message, QivDialogType::error, QStringLiteral("Hapus"), QStringLiteral("Batal"))
                == true;
        };
    // A cancelled file dialog returns an empty path, which pickImage() takes as no choice.
    if (!m_with.chooseImage)
        m_with.chooseImage = [](QWidget *context) {
            return QFileDialog::getOpenFileName(context, QStringLiteral("Pilih Foto"), QString(),
                QStringLiteral("Gambar (*.png *.jpg *.jpeg *.bmp *.webp)"));
        };

    // Decided once, before build(), which picks the visible page from it. The checks per employee
    // read the role afresh each time.
    m_refused = !EmployeeRules::mayManage(signedInRole());
    build();
    if (!m_refused)
        (void)loadUsers(); // a failure is logged; the page stays empty
}

// --- rules -------------------------------------------------------------------------

QString EmployeeScreen::proposedNip(int count, const QDate &today)
{
    return EmployeeRules::proposedNip(count, today);
}

QString EmployeeScreen::generatedEmail(const QString &name)
{
    return EmployeeRules::generatedEmail(name);
}

// An empty role is shown as cashier; for the others a temporary User supplies the label, so the
// wording stays in one place.
QString EmployeeScreen::roleLabel(const QString &role)
{
    if (role.isEmpty())
        return QStringLiteral("Kasir");
    User user;
    user.role = role;
    return user.roleLabel();
}

// Lower-cased, so the rules get the same text however the role was stored.
QString EmployeeScreen::signedInRole() const
{
    const std::optional<User> user = m_with.signedInUser();
    return user ? user->role.toLower() : QString();
}

bool EmployeeScreen::mayEdit(const EmployeeRecord &employee) const
{
    return EmployeeRules::mayEdit(signedInRole(), employee.role);
}

bool EmployeeScreen::mayDelete(const EmployeeRecord &employee) const
{
    return EmployeeRules::mayDelete(signedInRole(), employee.role);
}

// --- page --------------------------------------------------------------------------

void EmployeeScreen::build()
{
    // The order of the pages matters: the refusal is added first as index 0, the list second as
    // index 1, and the last line selects by these numbers.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    auto *refusal
        = new QLabel(QStringLiteral("⛔ Hanya Owner, Admin atau Manager yang dapat mengelola karyawan."), m_pages);
    refusal->setObjectName(QStringLiteral("refusalLabel"));
    refusal->setAlignment(Qt::AlignCenter);
    refusal->setWordWrap(true);
    QivTheme::setRole(refusal, QivTheme::Role::Error, QivTheme::FontSize::Xl);
    m_pages->addWidget(refusal);

    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    auto *bar = new QHBoxLayout;
    m_searchController = new QLineEdit(page);
    m_searchController->setObjectName(QStringLiteral("searchField"));
    m_searchController->setPlaceholderText(QStringLiteral("Cari nama karyawan..."));
    m_searchController->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    // Each change of the text redraws from the list in memory.
    connect(m_searchController, &QLineEdit::textChanged, this, &EmployeeScreen::redraw);
    auto *add = new QPushButton(QStringLiteral("+ Tambah Karyawan"), page);
    add->setObjectName(QStringLiteral("addButton"));
    connect(add, &QPushButton::clicked, this, [this] { showEmployeeFormDialog(); });
    bar->addWidget(m_searchController, 1);
    bar->addWidget(add);
    layout->addLayout(bar);

    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout;
    m_grid->setSpacing(kCardSpacing);
    contentLayout->addLayout(m_grid);
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    m_pages->addWidget(page);
    m_pages->setCurrentIndex(m_refused ? 0 : 1);
}

// The 32 are the page's left and right margins of 16 each. The division rounds up, counting each
// card with its spacing. If the spacing were 16, a page 932 wide would leave 900, and (900 + 299 +
// 16) / 316 gives 3 columns of about 289. The outer max keeps the result at 1 or more, as redraw()
// divides by it.
int EmployeeScreen::columnCount() const
{
    const int available = std::max(1, width() - 32);
    // As many columns as keep every card at most 300 wide.
    return std::max(1, (available + kCardMaxWidth - 1 + kCardSpacing) / (kCardMaxWidth + kCardSpacing));
}

void EmployeeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cards stretch within their columns by themselves, so new ones are needed only when the
    // column count changes. A refused page has no cards to draw.
    if (!m_refused && columnCount() != m_columns)
        redraw();
}

void EmployeeScreen::redraw()
{
    // takeAt() hands the layout item over, so it is deleted here. The card goes through
    // deleteLater() because a redraw can start from a click on its own delete button, which must
    // survive until the handler returns.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_columns = columnCount();
    for (int c = 0; c < m_columns; ++c)
        m_grid->setColumnStretch(c, 1);
    // An empty search text is contained in every name, so it shows the whole list.
    const QString search = m_searchController->text().toLower();
    int shown = 0;
    for (const EmployeeRecord &row : std::as_const(m_employees)) {
        if (!row.name.toLower().contains(search))
            continue;
        // The place comes from the cards shown, not from the row's index, so filtered rows leave
        // no gaps: with 3 columns the fifth match has shown = 4 and goes to row 1, column 1.
        m_grid->addWidget(card(row), shown / m_columns, shown % m_columns);
        ++shown;
    }
}

// Builds a new card without a parent; adding it to the grid in redraw() gives it one. The buttons
// depend on the role at this moment, so a card has to be redrawn to show changed rights.
QWidget *EmployeeScreen::card(const EmployeeRecord &row)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("employeeCard"));
    card->setProperty("employeeId", row.id);
    card->setFixedHeight(kCardHeight);
    card->setMaximumWidth(kCardMaxWidth);
    QivTheme::setRole(card, QivTheme::Role::Card);
    auto *layout = new QHBoxLayout(card);

    const QString &name = row.name;
    const QString &photoPath = row.photoPath;
    auto *avatar = new QLabel(card);
    avatar->setFixedSize(48, 48);
    avatar->setAlignment(Qt::AlignCenter);
    QPixmap photo;
    // Photos on the web are not fetched here; such cards keep the initial.
    if (!photoPath.isEmpty() && !photoPath.startsWith(QLatin1String("http")))
        photo.load(photoPath);
    if (!photo.isNull()) {
        // Scaled to cover the square, not to fit inside it: a photo of 200 by 100 becomes 96 by
        // 48, and the label cuts off the sides.
        avatar->setPixmap(photo.scaled(48, 48, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else {
        avatar->setText(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
        // Only the initial gets this name, since the page's style sheet uses it to draw the round
        // coloured background.
        avatar->setObjectName(QStringLiteral("employeeScreenAvatar"));
    }
    layout->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    auto *nameLabel = new QLabel(name.isEmpty() ? QStringLiteral("—") : name, card);
    nameLabel->setObjectName(QStringLiteral("cardName"));
    QivTheme::setRole(nameLabel, QivTheme::Role::Title);
    auto *role = new QLabel(roleLabel(row.role), card);
    role->setObjectName(QStringLiteral("cardRole"));
    QivTheme::setRole(role, QivTheme::Role::Accent);
    auto *nip = new QLabel(row.nip, card);
    nip->setObjectName(QStringLiteral("cardNip"));
    QivTheme::setRole(nip, QivTheme::Role::Caption);
    texts->addWidget(nameLabel);
    texts->addWidget(role);
    texts->addWidget(nip);
    layout->addLayout(texts, 1);

    if (mayEdit(row)) {
        auto *edit = new QToolButton(card);
        edit->setObjectName(QStringLiteral("editButton"));
        edit->setText(QStringLiteral("✎"));
        edit->setToolTip(QStringLiteral("Edit Karyawan"));
        // The handler holds its own copy of the row, because loadUsers() replaces the list that
        // the reference points into.
        connect(edit, &QToolButton::clicked, this, [this, row] { showEmployeeFormDialog(row); });
        layout->addWidget(edit);
    }
    if (mayDelete(row)) {
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("deleteButton"));
        remove->setText(QStringLiteral("🗑"));
        remove->setToolTip(QStringLiteral("Hapus Karyawan"));
        QivTheme::setRole(remove, QivTheme::Role::Error);
        connect(remove, &QToolButton::clicked, this, [this, row] { confirmDelete(row); });
        layout->addWidget(remove);
    }
    return card;
}

void EmployeeScreen::notify(const QString &message, bool success)
{
    QivSnackBar::show(this, message, success ? QivDialogType::success : QivDialogType::error);
}

// --- loading ---------------------------------------------------------------------------

Result<void> EmployeeScreen::loadUsers()
{
    // On failure it returns before anything is changed, so the page and the staff list both keep
    // what they had. On success both are replaced as a whole.
    const Result<QList<EmployeeRecord>> rows = m_with.records->employees();
    if (!rows) {
        QIV_WARN("Employee") << "Load error: " + rows.error().message;
        return rows.error();
    }
    QList<User> users;
    for (const EmployeeRecord &row : rows.value()) {
        User user;
        user.id = row.id;
        user.name = row.name;
        user.email = row.email;
        user.role = row.role;
        // A record without a PIN leaves the user's field at its default.
        if (row.pin)
            user.pin = *row.pin;
        users.append(user);
    }
    if (m_with.staff)
        m_with.staff->users() = users;
    m_employees = rows.value();
    redraw();
    return {};
}

// --- form and save ------------------------------------------------------------------------

EmployeeFormDialog *EmployeeScreen::showEmployeeFormDialog(const std::optional<EmployeeRecord> &employee)
{
    // Editing is checked again here, because the role may have changed since the card was drawn.
    // Callers get a null pointer when no form was opened.
    if (m_refused || (employee && !mayEdit(*employee)))
        return nullptr;
    QString nip = employee ? employee->nip : QString();
    // A stored number is kept. A new employee, or one without a number, gets a proposal from the
    // count of loaded employees and today's date.
    if (nip.isEmpty())
        nip = proposedNip(int(m_employees.size()), Clock::now().date());
    auto *form = new EmployeeFormDialog(employee, nip, this);
    // The form deletes itself when closed, so the handlers below and save() hold it through a
    // QPointer.
    form->setAttribute(Qt::WA_DeleteOnClose);
    connect(form, &EmployeeFormDialog::saveRequested, this, [this, form] { save(QPointer(form)); });
    connect(form, &EmployeeFormDialog::photoRequested, this, [this, form] {
        // The file dialog runs its own event loop, and the form can be gone when it returns.
        QPointer<EmployeeFormDialog> guard(form);
        const std::optional<QString> path = pickImage();
        if (path && guard)
            guard->setPhotoPath(*path);
    });
    // open() returns at once, and the results arrive through the signals connected above.
    form->open();
    return form;
}

// Checks the entries, writes the record locally, then uploads it. The local write comes first, so
// a failed upload loses nothing. What is needed after the wait is copied out of the form
// beforehand, as the user may close it meanwhile.
QCoro::Task<void> EmployeeScreen::save(QPointer<EmployeeFormDialog> form)
{
    QPointer<EmployeeScreen> self(this);
    if (!form || form->isSaving())
        co_return;
    const QString typedName = form->name();
    const QString name = typedName.trimmed();
    const QString pin = form->pin();
    // Checked before the saving mark is set, so after a refusal the form stays open and can be
    // corrected.
    if (const std::optional<QString> refused = EmployeeRules::refusal(typedName, pin)) {
        notify(*refused, false);
        co_return;
    }
    form->setSaving(true);

    const bool edit = form->isEdit();
    // An edit keeps its id, while an add gets a new one here, so the local row and the upload
    // carry the same id.
    const QString id = edit ? form->employee()->id : newId();
    // A stored address is kept even if the name changes; one is generated only where none exists.
    QString email = edit ? form->employee()->email : QString();
    if (email.isEmpty())
        email = generatedEmail(name);
    const Result<void> written = writeEmployee(*form, id, email);
    if (!written) {
        form->setSaving(false);
        notify(QStringLiteral("❌ Gagal menyimpan: ") + written.error().message, false);
        co_return;
    }

    // Uses the same trimmed values as writeEmployee(). The photo path is not part of it and stays
    // in the local record.
    OrderedJson item = OrderedJson::object();
    item["id"] = id.toStdString();
    item["sync_id"] = id.toStdString();
    item["name"] = name.toStdString();
    item["email"] = email.toStdString();
    item["phone"] = form->phone().trimmed().toStdString();
    item["role"] = form->role().toStdString();
    item["pin"] = pin.toStdString();
    item["nip"] = form->nip().toStdString();
    // The item is passed as a copy, because queueUpload() needs it again if the upload fails.
    const bool uploaded = co_await m_with.upload(item, QStringLiteral("employee"));
    // The page may have been destroyed during the wait; from here on members may be used only if
    // it still exists.
    if (!self)
        co_return;
    // The row is saved here either way; the sync engine retries the upload.
    if (!uploaded)
        queueUpload(item);

    const Result<void> loaded = loadUsers();
    if (!loaded) {
        if (form)
            form->setSaving(false);
        notify(QStringLiteral("❌ Gagal menyimpan: ") + loaded.error().message, false);
        co_return;
    }
    // accept() closes the form, which also deletes it, so nothing may use the form after this.
    if (form)
        form->accept();
    const QString done = edit
        ? QStringLiteral("✅ Karyawan berhasil diperbarui!")
        : QString(QStringLiteral("✅ Karyawan \"") + typedName + QStringLiteral("\" berhasil ditambahkan!"));
    notify(done, true);
}

// The add or edit mode of the form decides between insert and update. The id and address come from
// save(), so that the record matches the uploaded item.
Result<void> EmployeeScreen::writeEmployee(const EmployeeFormDialog &form, const QString &id, const QString &email)
{
    const EmployeeInput employee { id, form.name().trimmed(), email, form.phone().trimmed(), form.role(), form.pin(),
        form.nip(), form.photoPath() };
    return form.isEdit() ? m_with.records->updateEmployee(employee) : m_with.records->insertEmployee(employee);
}

// Stores the item as JSON text. A queueing error is only logged, and save() goes on, since the
// local record is already written.
void EmployeeScreen::queueUpload(const OrderedJson &item)
{
    const Result<void> queued = m_with.records->queueEmployeeUpload(JsonUtil::dumpString(item));
    if (!queued)
        QIV_WARN("Employee") << "Queue error: " + queued.error().message;
    else
        QIV_INFO("Employee") << "Upload failed; change queued for the sync engine";
}

// --- delete -------------------------------------------------------------------------------

void EmployeeScreen::confirmDelete(const EmployeeRecord &row)
{
    if (!mayDelete(row))
        return;
    // The confirmation can keep the page waiting while other events run, so its existence is
    // checked once the answer is there and before any member is used.
    QPointer<EmployeeScreen> self(this);
    const QString name = row.name;
    if (!m_with.confirmDelete(
            this, QStringLiteral("Hapus Karyawan"), QStringLiteral("Yakin ingin menghapus ") + name + QLatin1Char('?'))
        || !self)
        return;
    const Result<void> deleted = deleteEmployee(row.id);
    if (!deleted) {
        QIV_WARN("Employee") << "Delete error: " + deleted.error().message;
        notify(QStringLiteral("❌ Gagal menghapus: ") + deleted.error().message, false);
        return;
    }
    (void)loadUsers(); // a failure is logged; the list shows what it had
    notify(QStringLiteral("Karyawan dihapus"), false);
}

// The payload carries just the id and a deletion mark. It goes to the records together with the
// id, so the local delete and the notice for the cloud are handed over in one call.
Result<void> EmployeeScreen::deleteEmployee(const QString &id)
{
    OrderedJson payload = OrderedJson::object();
    payload["id"] = id.toStdString();
    payload["sync_id"] = id.toStdString();
    payload["deleted"] = 1;
    return m_with.records->deleteEmployee(id, JsonUtil::dumpString(payload));
}

// --- photo ---------------------------------------------------------------------------------

std::optional<QString> EmployeeScreen::pickImage()
{
    // Turns the chosen file into a copy in the documents folder and returns the path of that copy.
    // Any failure or a cancelled dialog returns no value, and the form then keeps the photo it
    // had.
    const QString chosen = m_with.chooseImage(this);
    if (chosen.isEmpty())
        return std::nullopt;
    const QString folder = AppPaths::documentsDir();
    if (!QDir().mkpath(folder)) {
        QIV_WARN("Employee") << "Error picking image: cannot create " + folder;
        return std::nullopt;
    }
    // The time in milliseconds gives each pick its own name, such as employee_1700000000000.jpg.
    // The ending is the same when the original bytes are kept.
    const QString target = QDir(folder).filePath(
        QStringLiteral("employee_") + QString::number(Clock::currentMSecsSinceEpoch()) + QStringLiteral(".jpg"));
    QImage image(chosen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    bool compressed = false;
    if (!image.isNull()) {
        // Only shrinks, keeping the proportions: 4000 by 3000 becomes 1024 by 768, while 800 by
        // 600 stays as it is.
        if (image.width() > kPhotoMaxSide || image.height() > kPhotoMaxSide)
            image = image.scaled(kPhotoMaxSide, kPhotoMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        compressed = buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPEG", kJpegQuality);
    }
    // No compressed file: keep the chosen file as it is.
    QFile original(chosen);
    // The original is opened only when there is no compressed version, which is also the only case
    // in which it is read below.
    if (!compressed && !original.open(QIODevice::ReadOnly)) {
        QIV_WARN("Employee") << "Error picking image: cannot copy " + chosen;
        return std::nullopt;
    }
    // The path is returned only after the write has succeeded, so the form never receives one
    // whose file could not be written.
    if (const Result<void> written = FreshFile::write(target, compressed ? bytes : original.readAll()); !written) {
        QIV_WARN("Employee") << "Error picking image: " + written.errorMessage();
        return std::nullopt;
    }
    return target;
}
