#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Tells a keyboard-wedge scanner from a person at the keyboard. A scanner
// types its code with keys less than 80 ms apart and ends with Enter; a
// person types far more slowly. The first key after a pause is held back
// rather than swallowed: if the next key comes slowly, the 300 ms reset
// fires or a short Enter arrives, the caller replays what was held, so
// nobody's typing is lost. The caller owns the key events and the timer.
class KeyboardWedge
{
public:
    static constexpr qint64 kScannerGapMs = 80;
    static constexpr int kMinimumCodeLength = 2;
    // As long as the reset timer: a longer gap is a pause.
    static constexpr qint64 kPauseMs = 300;

    struct Outcome
    {
        // True: the key goes no further now (held for replay, or part of a code).
        bool consumed = false;
        // True: the held keys go to their widget now, before this key.
        bool replayHeld = false;
        // True: drop the held keys (they were a scanner's code).
        bool dropHeld = false;
        // (Re)start the reset timer, or stop it.
        bool restartTimer = false;
        bool stopTimer = false;
        std::optional<QString> code;
    };

    // A key press. `text` is the character it types (empty for keys that type
    // none); `modifierOnly` for Shift and the like, which scanners send
    // inside codes and which never disturb what is held.
    Outcome onKeyPress(bool isEnter, const QString &text, bool modifierOnly, qint64 nowMs);
    // The reset timer fired.
    Outcome onTimeout();

    const QString &buffer() const { return m_buffer; }
    qint64 lastKeyTime() const { return m_lastKeyTime; }

private:
    QString m_buffer;
    qint64 m_lastKeyTime = 0;
};
