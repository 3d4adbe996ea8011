#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

// A list of card lines as the player sees it: card names, and where the list is sorted by
// colour, a header above each group's block and a blank line closing it. The lines are kept
// as what they are, so a card's name is never mistaken for a header or a blank; the text
// each line shows is made here.
class CardLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    static const QString kBlank;  // " ", a blank line

    struct Line {
        enum class Kind { Card, Header, Blank };
        Kind kind = Kind::Blank;
        int group = -1;  // a header's colour group
        QString name;    // a card's name

        static Line card(const QString& name) { return {Kind::Card, -1, name}; }
        static Line header(int group) { return {Kind::Header, group, QString()}; }
        static Line blank() { return {}; }
        bool isCard() const { return kind == Kind::Card; }
        QString text() const;
    };

    explicit CardLinesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int size() const { return int(lines_.size()); }
    const Line& line(int row) const { return lines_.at(row); }
    bool isCard(int row) const { return row >= 0 && row < size() && lines_.at(row).isCard(); }
    // What every line shows, top to bottom.
    QStringList texts() const;
    // The row of group's header, -1 for none.
    int headerRow(int group) const;
    // The first blank line at or below `from`, -1 for none.
    int blankRow(int from) const;

    void insert(int row, const Line& line);
    void append(const Line& line) { insert(size(), line); }
    void remove(int row);
    // Every line at once: views refill rather than follow line by line.
    void reset(const QList<Line>& lines);

private:
    QList<Line> lines_;
};
