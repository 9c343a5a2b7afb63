#pragma once

class QLabel;

// A message line that comes and goes keeps its place, so the keys below it
// never move under a finger already on its way to them.
class ReservedLine
{
public:
    // The label holds at least one line of its font, shown or hidden.
    static void reserve(QLabel *label);
};
