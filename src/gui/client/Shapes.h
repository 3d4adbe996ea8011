#pragma once

#include <QColor>
#include <QWidget>

// A filled circle with a border, drawn inside its rectangle: the status light, the seat lamps
// and the pack's row markers.
class CircleShape : public QWidget {
    Q_OBJECT
public:
    explicit CircleShape(QWidget* parent = nullptr);

    QColor fillColor() const { return fill_; }
    QColor borderColor() const { return border_; }
    void setFillColor(const QColor& color);
    void setBorderColor(const QColor& color);
    // Without fill or border the shape is not drawn at all.
    bool isFilled() const { return filled_; }
    bool hasBorder() const { return bordered_; }
    void setFilled(bool filled);
    void setBordered(bool bordered);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_ = Qt::white;
    QColor border_ = Qt::black;
    bool filled_ = true;
    bool bordered_ = true;
};

// One of the two passing-direction arrows in the middle of the Booster table.
class ArrowImage : public QWidget {
    Q_OBJECT
public:
    ArrowImage(bool clockwise, QWidget* parent = nullptr);
    bool isClockwise() const { return clockwise_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool clockwise_;
};
