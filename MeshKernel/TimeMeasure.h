// Stopwatch that reports elapsed wall-clock time through the kernel's progress
// print. A forced line is printed even while the kernel's verbose mode is off.
#pragma once

class TimeMeasure {
public:
    TimeMeasure();
    // Starts timing anew.
    void restart();
    // Seconds since construction or the last restart().
    double getTimeDelta() const;
    // Prints "TimeMeasure : <msg>".
    void message(const char* msg, bool force = false) const;
    // Prints "TimeMeasure : <msg> <seconds> sec" with the time since the start.
    void notify(const char* msg, bool force = false) const;

private:
    static double now();
    double start;
};
