#include "platform/reflection/class_state.h"

#include <utility>

namespace engine {

namespace {

struct Piece {
    std::string name;
    ClassWideState::Restore restore;
};

// Reached from other files' static initialisers, so it is made on first use.
std::vector<Piece>& Pieces() {
    static std::vector<Piece> pieces;
    return pieces;
}

}  // namespace

bool ClassWideState::Add(std::string name, Restore restore) {
    Pieces().push_back({std::move(name), std::move(restore)});
    return true;
}

void ClassWideState::RestoreAll() {
    for (const Piece& piece : Pieces()) piece.restore();
}

std::vector<std::string> ClassWideState::Names() {
    std::vector<std::string> names;
    names.reserve(Pieces().size());
    for (const Piece& piece : Pieces()) names.push_back(piece.name);
    return names;
}

}  // namespace engine
