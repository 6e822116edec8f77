#pragma once

#include <QString>

#include <initializer_list>
#include <map>

// The texts a window shows, each under its number. A window keeps all of its English texts in one
// table so that a translator can later replace them by number without touching the window's code.
class TWindowTexts {
public:
    TWindowTexts(std::initializer_list<std::pair<const int, QString>> texts) : FTexts(texts) {}

    QString operator[](int id) const {
        const auto it = FTexts.find(id);
        return it == FTexts.end() ? QString() : it->second;
    }
    void Set(int id, const QString& text) { FTexts[id] = text; }
    // Hands every (id, text) to f, ids ascending; f may keep a reference to the text.
    template <class F> void ForEach(F f) {
        for (auto& [id, text] : FTexts)
            f(id, text);
    }

private:
    std::map<int, QString> FTexts;
};
