#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The drafted cards on their way to a deck. The draft client fills it as the draft goes
// (the pack sets, the snow option, every drafted card starting in the sideboard) and hands
// over the picked colour groups when the draft is over.
class DeckBuilder : public QObject {
    Q_OBJECT
public:
    static constexpr int kPacks = 6;
    static constexpr int kGroups = 8;

    explicit DeckBuilder(QObject* parent = nullptr);

    // The set of pack `index` (0..5), passed with every card lookup; other indexes are ignored.
    void setPack(int index, const QString& setName);
    QString pack(int index) const;
    QStringList packSets() const { return packSets_; }

    // The names of one colour group (0..7), each followed by "|"; other groups are ignored.
    void setCards(int group, const QString& names);
    QString cards(int group) const;
    QStringList groups() const { return groups_; }

    // Snow-covered basic lands are offered only after a snow set's pack has been opened.
    void enableSnow();
    bool snowEnabled() const { return snowEnabled_; }

    // Every drafted card starts in the sideboard; the client counts each pick here.
    void incrementSideboardCount();
    int sideboardCount() const { return sideboardCount_; }

signals:
    void packChanged(int index, const QString& setName);
    void cardsChanged(int group, const QString& names);
    void snowEnabledChanged(bool enabled);
    void sideboardCountChanged(int count);
    // A complete message for the server (the deck's security code), sent by the client.
    void sendRequested(const QString& text);

private:
    QStringList packSets_;
    QStringList groups_;
    bool snowEnabled_ = false;
    int sideboardCount_ = 0;
};
