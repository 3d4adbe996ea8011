#pragma once

#include <QColor>
#include <QWidget>

// shaLight: a player's activity light beside the row of the player list. Every message from
// the player flips it between bright and dark green, so the host sees who is talking.
class ActivityLight : public QWidget {
    Q_OBJECT
public:
    static const QColor kBright;
    static const QColor kDark;

    explicit ActivityLight(QWidget* parent = nullptr);

    void setBright(bool bright);
    QColor fillColor() const { return bright_ ? kBright : kDark; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool bright_ = false;
};
