#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QStackedWidget;
class QWidget;

// The till's page stack: named routes or ready-made pages are pushed onto a
// QStackedWidget, replaced or popped; only the top page is shown. A popped
// or replaced page is deleted.
class AppNavigator : public QObject
{
    Q_OBJECT

public:
    using PageFactory = std::function<QWidget *()>;

    explicit AppNavigator(QStackedWidget *stack, QObject *parent = nullptr);

    void registerRoute(const QString &name, PageFactory factory);
    bool hasRoute(const QString &name) const { return m_routes.contains(name); }

    // False (and nothing changes) for an unknown route.
    bool pushNamed(const QString &name);
    bool pushReplacementNamed(const QString &name);
    // The named page as the only one left: nothing to go back to.
    bool pushNamedAndRemoveAll(const QString &name);
    // Pages built by the caller, for screens opened with arguments; `name` may be empty.
    void push(QWidget *page, const QString &name = {});
    void pushReplacement(QWidget *page, const QString &name = {});
    // The first page stays: there is nothing to go back to below it.
    bool pop();
    bool canPop() const { return m_pages.size() > 1; }
    // Back to the first page, closing every page above it; false when
    // there was nothing above it.
    bool popToFirst();

    QWidget *currentPage() const;
    QString currentRoute() const;
    int depth() const { return int(m_pages.size()); }

Q_SIGNALS:
    void routeChanged(const QString &route);

private:
    struct Entry
    {
        QPointer<QWidget> page;
        QString name;
    };
    QWidget *build(const QString &name) const;
    void show(QWidget *page, const QString &name);
    void discardTop();

    QStackedWidget *m_stack;
    QHash<QString, PageFactory> m_routes;
    QList<Entry> m_pages;
};
