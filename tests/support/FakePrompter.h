/*
 * Message boxes become entries in one list, in call order whatever their kind, so the calling code
 * runs on without waiting for a click.
 */
#pragma once

#include "gui/base/Prompter.h"

#include <QList>
#include <QString>

// Records every message box and answers questions from a queue (Yes when it runs dry).
class FakePrompter : public Prompter {
public:
    enum class Kind { Warn, Inform, Ask };
    struct Shown {
        Kind kind;
        QString title;
        QString text;
    };

    void warn(QWidget*, const QString& title, const QString& text) override { shown.append({Kind::Warn, title, text}); }
    void inform(QWidget*, const QString& title, const QString& text) override { shown.append({Kind::Inform, title, text}); }
    bool ask(QWidget*, const QString& title, const QString& text) override
    {
        shown.append({Kind::Ask, title, text});
        // Each answer is used up: with only false queued, the first question gets No and the
        // second Yes.
        return answers.isEmpty() ? true : answers.takeFirst();
    }

    QStringList texts() const
    {
        QStringList t;
        for (const auto& s : shown)
            t.append(s.text);
        return t;
    }

    // Nothing here empties this, so texts() also returns boxes from earlier steps unless the test
    // clears it.
    QList<Shown> shown;
    QList<bool> answers;
};
