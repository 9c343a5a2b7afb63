#pragma once

#include <QObject>

class QNetworkAccessManager;

// Counts the replies of one network manager that have finished and been let
// go by the code that awaited them. The code that awaits a reply releases it
// only after it has acted on the answer, so a count reached here is a
// positive sign that the answer was taken in: a test waits for it instead of
// sleeping past an answer and checking that nothing happened.
class ReplyWatch : public QObject
{
    Q_OBJECT

public:
    explicit ReplyWatch(QNetworkAccessManager &manager);

    int finished() const { return m_finished; }
    int released() const { return m_released; }

private:
    int m_finished = 0;
    int m_released = 0;
};
