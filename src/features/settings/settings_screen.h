#pragma once

#include "features/settings/account_page.h"
#include "features/settings/display_settings_page.h"
#include "features/settings/outlet_info_page.h"
#include "features/settings/printing_settings_collaborators.h"
#include "features/settings/sync_data_state.h"
#include "models/user.h"
#include "services/settings/settings_menu.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AuthProvider;
class QVBoxLayout;
class SettingsMenuRow;
class SettingsScreenState;

// The shell's settings page: a side menu of fixed entries and the page of
// the chosen one, beside the menu on a wide window and in its place on a
// narrow one. What is chosen lives in the shell's SettingsScreenState, so
// the page comes back as it was left.
class SettingsScreen : public QWidget
{
    Q_OBJECT

public:
    using BuildPage = std::function<QWidget *()>;

    struct Collaborators
    {
        // The signed-in user, read at each build; nobody when null.
        AuthProvider *auth = nullptr;
        DisplaySettingsPage::Collaborators display;
        // The signed-in user in the account page comes from `auth`.
        AccountPage::Collaborators account;
        // Every entry's services are required: an entry whose services are
        // missing shows MissingServicesPage (see missingServices).
        // Embedded screens that keep their own role checks.
        BuildPage buildEmployees;
        BuildPage buildQrPairing;
        // "Sinkron Lokal (Waiter)", shown to owners only.
        BuildPage buildLanPeers;
        // The pages of this screen.
        OutletInfoPage::Collaborators outletInfo;
        SyncDataState::Collaborators syncData;
        PrintingSettingsCollaborators printing;
        BuildPage buildPrintQueue;
        // The page of a product tab by its label; null for a label it does
        // not know (a fault of the build, shown as such).
        std::function<QWidget *(const QString &tabLabel)> buildProductTab;
        BuildPage buildPromos;
    };

    SettingsScreen(SettingsScreenState &state, Collaborators collaborators, QWidget *parent = nullptr);

    // The services the entry at `position` needs, by name; empty when it has
    // them all. The signed-in user and the display preferences are not
    // checked: the shell hands its own.
    static QStringList missingServices(int position, const Collaborators &with);
    // Those of every entry.
    static QStringList missingServices(const Collaborators &with);

    SettingsScreenState &state() { return m_state; }
    bool isWideLayout() const { return m_wide; }
    // The positions the menu shows, in order.
    QList<int> visibleEntries() const;
    QList<SettingsMenu::Entry> visibleProductTabs() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Frame
    {
        bool wide = true;
        bool productMenu = false;
        bool menuAlone = false;
        QList<int> entries;
        int tabCount = 0;
        bool operator==(const Frame &other) const = default;
    };

    Frame currentFrame() const;
    void rebuild();
    void refreshContent();
    QWidget *buildSettingsSideMenu();
    QWidget *buildProductSideMenu();
    QWidget *buildSettingsWelcome();
    QWidget *buildSubPage();
    QWidget *buildProductContent();
    QWidget *buildNarrowBackBar();
    QWidget *buildSubPageHeader(int index);
    QWidget *buildEntryPage(int index);
    QWidget *missingPage(const QString &label, const QStringList &missing);
    QWidget *inScrollingList(QWidget *page);
    QWidget *menuList(const QList<QPair<int, SettingsMenu::Entry>> &rows, int chosen, const QString &prefix,
        const std::function<void(int)> &onTap, QWidget *top = nullptr);
    std::optional<User> currentUser() const;

    SettingsScreenState &m_state;
    Collaborators m_with;
    bool m_wide = true;
    bool m_built = false;
    QVBoxLayout *m_outer = nullptr;
    QPointer<QWidget> m_body;
    std::optional<Frame> m_frame;
    // The rows of the menu shown and the index each stands for.
    QList<QPair<int, QPointer<SettingsMenuRow>>> m_rows;
    // What the side menu built last needs, so no label of it is cut.
    int m_menuWidth = 0;
    QPointer<QWidget> m_contentHolder;
    QPointer<QWidget> m_content;
};
