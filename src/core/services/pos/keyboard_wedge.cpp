#include "services/pos/keyboard_wedge.h"

KeyboardWedge::Outcome KeyboardWedge::onKeyPress(bool isEnter, const QString &text, bool modifierOnly, qint64 nowMs)
{
    Outcome outcome;
    if (isEnter) {
        const QString code = m_buffer.trimmed();
        m_buffer.clear();
        m_lastKeyTime = 0;
        outcome.stopTimer = true;
        if (code.size() < kMinimumCodeLength) {
            outcome.replayHeld = true;
            return outcome;
        }
        outcome.dropHeld = true;
        outcome.consumed = true;
        outcome.code = code;
        return outcome;
    }
    qint64 gap = m_lastKeyTime > 0 ? nowMs - m_lastKeyTime : 0;
    // A key after a pause starts afresh, also when the last key was a
    // person's: otherwise a scan right after typing would lose its first digit.
    if (gap >= kPauseMs)
        gap = 0;
    m_lastKeyTime = nowMs;
    if (text.isEmpty()) {
        // A key that types nothing: Shift inside a code is normal; anything
        // else (Backspace, arrows) must act after the keys typed before it.
        if (!modifierOnly)
            outcome.replayHeld = true;
        if (!modifierOnly) {
            m_buffer.clear();
            outcome.stopTimer = true;
        }
        return outcome;
    }
    if (gap < kScannerGapMs) {
        m_buffer += text;
        outcome.consumed = true;
        outcome.restartTimer = true;
        return outcome;
    }
    m_buffer.clear();
    outcome.replayHeld = true;
    outcome.stopTimer = true;
    return outcome;
}

KeyboardWedge::Outcome KeyboardWedge::onTimeout()
{
    Outcome outcome;
    m_buffer.clear();
    m_lastKeyTime = 0;
    outcome.replayHeld = true;
    return outcome;
}
