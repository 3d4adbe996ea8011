#pragma once

#include <QString>

class QWidget;

// Every message box of the program goes through this seam, so tests can read the texts and
// give the answers.
class Prompter {
public:
    virtual ~Prompter() = default;
    // Warning icon, OK only ("Bad port", title "Error").
    virtual void warn(QWidget* parent, const QString& title, const QString& text) = 0;
    // No icon, OK only ("Name is blank.").
    virtual void inform(QWidget* parent, const QString& title, const QString& text) = 0;
    // Warning icon, Yes and No; true for Yes.
    virtual bool ask(QWidget* parent, const QString& title, const QString& text) = 0;
};

// The real message boxes.
class MessageBoxPrompter : public Prompter {
public:
    void warn(QWidget* parent, const QString& title, const QString& text) override;
    void inform(QWidget* parent, const QString& title, const QString& text) override;
    bool ask(QWidget* parent, const QString& title, const QString& text) override;
};
