/*
 * Keeps a list of pages in step with a QStackedWidget. A route name is turned into a page by its
 * registered factory; the page is then appended to the list, shown and announced through
 * routeChanged. The named calls build their page before they touch the stack, so an unknown route
 * leaves everything in place. Pages leave through discardTop, which drops the entry at once but
 * deletes the widget later.
 */
#include "app/app_navigator.h"

#include "utils/log.h"

#include <QStackedWidget>

AppNavigator::AppNavigator(QStackedWidget *stack, QObject *parent) : QObject(parent), m_stack(stack)
{ }

void AppNavigator::registerRoute(const QString &name, PageFactory factory)
{
    m_routes.insert(name, std::move(factory));
}

QWidget *AppNavigator::build(const QString &name) const
{
    const auto route = m_routes.constFind(name);
    if (route == m_routes.constEnd()) {
        QIV_WARN("Navigator") << "Unknown route" << name;
        return nullptr;
    }
    return (*route)();
}

bool AppNavigator::pushNamed(const QString &name)
{
    QWidget *page = build(name);
    if (!page)
        return false;
    push(page, name);
    return true;
}

bool AppNavigator::pushReplacementNamed(const QString &name)
{
    QWidget *page = build(name);
    if (!page)
        return false;
    pushReplacement(page, name);
    return true;
}

bool AppNavigator::pushNamedAndRemoveAll(const QString &name)
{
    QWidget *page = build(name);
    if (!page)
        return false;
    // Clears the stack without emitting: with three pages open, three are discarded and the push
    // below sends the only routeChanged.
    while (!m_pages.isEmpty())
        discardTop();
    push(page, name);
    return true;
}

void AppNavigator::push(QWidget *page, const QString &name)
{
    m_pages.append(Entry { page, name });
    show(page, name);
}

void AppNavigator::pushReplacement(QWidget *page, const QString &name)
{
    if (!m_pages.isEmpty())
        discardTop();
    push(page, name);
}

bool AppNavigator::pop()
{
    if (!canPop())
        return false;
    discardTop();
    const Entry &top = m_pages.constLast();
    // The QPointer is null if the page was deleted elsewhere; its route is still announced.
    if (top.page)
        m_stack->setCurrentWidget(top.page);
    Q_EMIT routeChanged(top.name);
    return true;
}

bool AppNavigator::popToFirst()
{
    if (!canPop())
        return false;
    // Down to the first two pages; the last step is an ordinary back.
    while (m_pages.size() > 2)
        discardTop();
    // From five pages the loop has dropped three silently, so this pop lands on the first page and
    // emits once.
    return pop();
}

void AppNavigator::show(QWidget *page, const QString &name)
{
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    Q_EMIT routeChanged(name);
}

void AppNavigator::discardTop()
{
    const Entry top = m_pages.takeLast();
    if (top.page) {
        m_stack->removeWidget(top.page);
        // Later: the page may be the sender of the signal that asked to leave it.
        top.page->deleteLater();
    }
}

QWidget *AppNavigator::currentPage() const
{
    return m_pages.isEmpty() ? nullptr : m_pages.constLast().page.data();
}

QString AppNavigator::currentRoute() const
{
    return m_pages.isEmpty() ? QString() : m_pages.constLast().name;
}
