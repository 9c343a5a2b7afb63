/*
 * Lays out the form for one employee and hands out what was typed, without checking it as a whole
 * or storing it. The constructor settles the starting role and photo and then calls build(), which
 * makes the fields from the given record or leaves them empty. Later the owner reads the values
 * through the getters, answers the photo signal with setPhotoPath() and brackets its work with
 * setSaving(). The chosen role and photo live in members, the other entries in their fields.
 */
#include "features/employee/employee_form_dialog.h"

#include "ui/widgets/numeric_keypad_field.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/text_controller.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Half the button's side: 45 gives a button of 90 by 90 with an icon of 82 by 82.
constexpr int kAvatarRadius = 45;

// Reads one text field through a member pointer; without a record, as in the add form, the result
// is empty.
QString textOf(const std::optional<EmployeeRecord> &employee, QString EmployeeRecord::*field)
{
    return employee ? (*employee).*field : QString();
}

} // namespace

// The list is built once on first use, so the returned reference stays valid. The first text of a
// pair is stored, the second is only shown.
const QList<std::pair<QString, QString>> &EmployeeFormDialog::roleChoices()
{
    static const QList<std::pair<QString, QString>> choices {
        { QStringLiteral("manager"), QStringLiteral("Manager") },
        { QStringLiteral("cashier"), QStringLiteral("Kasir") },
        { QStringLiteral("kitchen"), QStringLiteral("Dapur") },
        { QStringLiteral("waiter"), QStringLiteral("Waiter") },
        { QStringLiteral("staff"), QStringLiteral("Staff") },
    };
    return choices;
}

EmployeeFormDialog::EmployeeFormDialog(
    const std::optional<EmployeeRecord> &employee, const QString &nip, QWidget *parent)
    : QDialog(parent), m_employee(employee), m_nip(nip)
{
    setObjectName(QStringLiteral("EmployeeFormDialog"));
    // An existing role is kept even if it has no chip: then no chip is checked, and role() returns
    // the stored value until one is clicked.
    m_role = textOf(employee, &EmployeeRecord::role);
    if (!employee)
        m_role = QStringLiteral("cashier");
    // An empty stored path becomes no value at all, so photoPath() holds something only when a
    // path is known.
    const QString photo = textOf(employee, &EmployeeRecord::photoPath);
    if (!photo.isEmpty())
        m_photoPath = photo;
    build();
}

void EmployeeFormDialog::build()
{
    // Set first, because the heading below takes its text from windowTitle().
    setWindowTitle(isEdit() ? QStringLiteral("Edit Karyawan") : QStringLiteral("Tambah Karyawan"));
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    auto *title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("formTitle"));
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xxxl);
    layout->addWidget(title);
    auto *nip = new QLabel(QStringLiteral("NIP: ") + m_nip, this);
    nip->setObjectName(QStringLiteral("nipLabel"));
    QivTheme::setRole(nip, QivTheme::Role::Caption);
    layout->addWidget(nip);

    m_avatar = new QToolButton(this);
    m_avatar->setObjectName(QStringLiteral("photoButton"));
    m_avatar->setFixedSize(kAvatarRadius * 2, kAvatarRadius * 2);
    m_avatar->setIconSize(QSize(kAvatarRadius * 2 - 8, kAvatarRadius * 2 - 8));
    m_avatar->setStyleSheet(QivTheme::css(QStringLiteral("QToolButton { border-radius: %1px; background: @primaryFill; "
                                                         "font-size: 30px; }"))
                                .arg(kAvatarRadius));
    m_avatar->setToolTip(QStringLiteral("📷"));
    connect(m_avatar, &QToolButton::clicked, this, &EmployeeFormDialog::photoRequested);
    layout->addWidget(m_avatar, 0, Qt::AlignHCenter);
    // Needs the button and its icon size from above, as the photo is scaled to that size.
    showPhoto();

    layout->addWidget(new QLabel(QStringLiteral("Nama Lengkap"), this));
    m_name = new QLineEdit(textOf(m_employee, &EmployeeRecord::name), this);
    m_name->setObjectName(QStringLiteral("nameField"));
    layout->addWidget(m_name);

    // The text lives in this controller, not in the keypad field; phone() reads it from here.
    m_phone = new TextController(textOf(m_employee, &EmployeeRecord::phone), this);
    NumericKeypadFieldOptions phoneOptions;
    phoneOptions.maxLength = 15;
    auto *phone = new NumericKeypadField(m_phone, QStringLiteral("No. WhatsApp"), phoneOptions, this);
    phone->setObjectName(QStringLiteral("phoneField"));
    layout->addWidget(phone);

    // Every PIN pad of the till takes 4 digits, so the form takes exactly 4.
    layout->addWidget(new QLabel(QStringLiteral("PIN Login (4 Digit)"), this));
    m_pin = new QLineEdit(m_employee ? m_employee->pin.value_or(QString()) : QString(), this);
    m_pin->setObjectName(QStringLiteral("pinField"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setMaxLength(kPinLength);
    m_pin->setInputMethodHints(Qt::ImhDigitsOnly);
    // Blocks anything but digits while typing, which the input hint alone does not do. Empty and
    // shorter entries pass, so exactly four digits is for whoever handles saveRequested() to
    // check.
    m_pin->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pin));
    layout->addWidget(m_pin);

    layout->addWidget(new QLabel(QStringLiteral("Posisi"), this));
    auto *chips = new QHBoxLayout;
    m_roles = new QButtonGroup(this);
    m_roles->setExclusive(true);
    for (const auto &[role, label] : roleChoices()) {
        auto *chip = new QPushButton(label, this);
        chip->setObjectName(QStringLiteral("roleChip_") + role);
        chip->setCheckable(true);
        // setChecked() does not emit clicked(), so preselecting a chip leaves m_role as it is.
        chip->setChecked(role == m_role);
        chip->setStyleSheet(
            QivTheme::css(QStringLiteral("QPushButton { border: 1px solid @border; border-radius: 14px; "
                                         "padding: 4px 12px; } QPushButton:checked { background: @primary; "
                                         "color: white; }")));
        m_roles->addButton(chip);
        // The role is copied into the handler, which outlives this loop.
        connect(chip, &QPushButton::clicked, this, [this, role = role] { m_role = role; });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    layout->addLayout(chips);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Stays enabled during a save, so the form can be closed while the page is still waiting for
    // the upload.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(isEdit() ? QStringLiteral("Simpan Perubahan") : QStringLiteral("Simpan Karyawan"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    m_save->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: @primary; color: white; border-radius: 8px; "
                                     "padding: 8px 16px; } QPushButton:disabled { background: @textFaint; }")));
    // The signal is held back while a save runs, in addition to the disabled button, so one save
    // is asked for at a time.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_saving)
            Q_EMIT saveRequested();
    });
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
}

QString EmployeeFormDialog::name() const
{
    return m_name->text();
}

QString EmployeeFormDialog::phone() const
{
    return m_phone->text();
}

QString EmployeeFormDialog::pin() const
{
    return m_pin->text();
}

void EmployeeFormDialog::setPhotoPath(const QString &path)
{
    m_photoPath = path;
    showPhoto();
}

// A missing path and a file that cannot be loaded both leave the pixmap null and show the
// placeholder. The path itself is kept, so photoPath() still returns it.
void EmployeeFormDialog::showPhoto()
{
    QPixmap photo;
    if (m_photoPath)
        photo.load(*m_photoPath);
    if (photo.isNull()) {
        m_avatar->setIcon(QIcon());
        m_avatar->setText(QStringLiteral("👤"));
    } else {
        m_avatar->setText(QString());
        m_avatar->setIcon(
            QIcon(photo.scaled(m_avatar->iconSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
    }
}

// Ending a failed save has to bring back the same label that build() chose, which again depends on
// add or edit.
void EmployeeFormDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    if (saving)
        m_save->setText(QStringLiteral("⏳"));
    else
        m_save->setText(isEdit() ? QStringLiteral("Simpan Perubahan") : QStringLiteral("Simpan Karyawan"));
}
