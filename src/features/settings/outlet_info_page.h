#pragma once

#include "services/settings/outlet_info_fields.h"
#include "services/settings/outlet_settings_source.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ProductImageCache;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The outlet's name, address and phone as the back office set them, and
// what this till sets itself: receipt footer, tenant and outlet codes and
// the logo. Edits stay here until "Simpan Info Outlet".
class OutletInfoPage : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        // The row "default" read and written; without it the page shows a
        // fresh row's texts and saves nothing.
        std::shared_ptr<OutletSettingsSource> settings;
        // The process-wide outlet settings read afresh after a save.
        std::function<QCoro::Task<void>()> reloadOutletInfo;
        // One image file; nullopt when cancelled. Empty: the file dialog.
        std::function<std::optional<QString>(QWidget *)> pickImage;
        QString documentsDir;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        // Logos at an "http" address; without it only local files show.
        ProductImageCache *images = nullptr;
    };

    static constexpr int kLogoSize = 120;

    // Shows a spinner until the row is read, then the form.
    explicit OutletInfoPage(Collaborators with, QWidget *parent = nullptr);

    bool isLoaded() const { return m_nama != nullptr; }

    std::optional<QString> logoPath() const { return m_logoPath; }

    void pickLogo();
    void clearLogo();
    void save();

private:
    static QCoro::Task<void> loadOf(QPointer<OutletInfoPage> self, Collaborators with);
    void buildForm(const OutletInfoFields &fields);
    QWidget *buildLogoBlock();
    QLineEdit *addField(
        QVBoxLayout *layout, const QString &label, const QString &text, const char *name, bool readOnly);
    void refreshLogo();
    OutletInfoFields currentFields() const;
    static QCoro::Task<void> saveOf(QPointer<OutletInfoPage> self, Collaborators with, OutletInfoFields fields);

    Collaborators m_with;
    QPointer<QWidget> m_loading;
    std::optional<QString> m_logoPath;
    QLabel *m_logo = nullptr;
    QPushButton *m_clearLogo = nullptr;
    QLineEdit *m_nama = nullptr;
    QLineEdit *m_alamat = nullptr;
    QLineEdit *m_telepon = nullptr;
    QLineEdit *m_footer = nullptr;
    QLineEdit *m_tenant = nullptr;
    QLineEdit *m_outletId = nullptr;
};
