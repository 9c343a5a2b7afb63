#pragma once

#include <QObject>

// App-wide selection of the main shell's page, kept outside the shell so
// the navigation drawer and the shell agree on it.
class AppState : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    int index() const { return m_index; }
    void setIndex(int index);

Q_SIGNALS:
    void changed();

private:
    int m_index = 0;
};
