#pragma once

#include <QRandomGenerator>
#include <QString>

// The seeded draws of the stream tests: a run is repeated exactly from its seed.
struct SeededDraws {
    QRandomGenerator rng;

    void seed(quint32 value) { rng.seed(value); }
    int below(int n) { return int(rng.bounded(quint32(n))); }
    bool chance(int percent) { return below(100) < percent; }
    // Up to maxLength characters, any of Latin-1: "~", "|", CR and LF included.
    QString text(int maxLength)
    {
        QString t;
        const int n = below(maxLength + 1);
        for (int i = 0; i < n; ++i)
            t.append(QChar(below(256)));
        return t;
    }
};
