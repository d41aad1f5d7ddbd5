// LegalGames: the same games with move text that a move-checking PGN tool
// accepts, so that the I/O comparison (bench/compare-io.sh) times both
// programs reading and writing every game.
//
//   LegalGames <in.pgn> <out.pgn>
//
// The tag lines of every game are copied as they are. The move text is made
// anew: a game of legal moves, as many plies as the PlyCount tag says (games
// with no PlyCount tag get DefaultPlies), each move chosen at random among
// the legal ones and written in standard algebraic notation (captures,
// disambiguation, castling, promotion, check and mate marks), wrapped at
// MoveTextColumns and ended with the Result tag's value. A random game that
// ends early in mate or stalemate, or ends in mate, is played again from the
// start. Lines end
// as the first line of the input ends (LF or CR LF). The output depends on
// the input only: the random numbers come from a fixed-seed xorshift
// generator.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int DefaultPlies = 100;
constexpr int MaxPlies = 1000;
constexpr int MaxReplays = 1000;
constexpr size_t MoveTextColumns = 79;
constexpr uint64_t MoveSeed = 0x94D049BB133111EBu;

constexpr int Squares = 64;
constexpr int Files = 8;

// Pieces: positive for White, negative for Black.
constexpr int8_t Pawn = 1;
// The values double as indexes into PieceLetters, so both must change together: 2 is Knight and
// gives N.
constexpr int8_t Knight = 2;
constexpr int8_t Bishop = 3;
constexpr int8_t Rook = 4;
constexpr int8_t Queen = 5;
constexpr int8_t King = 6;
constexpr const char* PieceLetters = " PNBRQK";

// Castling rights.
constexpr int WhiteShort = 1;
constexpr int WhiteLong = 2;
constexpr int BlackShort = 4;
constexpr int BlackLong = 8;

// A whole game state that is copied by value: AfterMove returns a changed copy, so trying a move
// needs no undoing. Castling bits are cleared as the game goes on and come back only with a fresh
// Position.
struct Position {
    std::array<int8_t, Squares> board{}; // square = file + 8 * rank, a1 = 0
    bool whiteToMove = true;
    int castling = WhiteShort | WhiteLong | BlackShort | BlackLong;
    int enPassant = -1; // the square a pawn passed over on the last move
};

// The move generators fill this by position in braces, so the order of the fields matters. For
// castling, from and to are the king's squares, and AfterMove works out the rook's.
struct Move {
    int from = 0;
    int to = 0;
    int8_t promotion = 0; // the piece a pawn becomes, unsigned
    bool castle = false;
    bool enPassant = false;
};

struct Random {
    uint64_t state = MoveSeed;
};

// The xorshift64* generator. Each of the three shift steps can be undone, so a nonzero state never
// reaches 0, where it would stay for ever; MoveSeed must therefore not be 0. The multiplication
// scrambles the returned value and leaves the state alone.
uint64_t NextRandom(Random& rng) {
    rng.state ^= rng.state >> 12;
    rng.state ^= rng.state << 25;
    rng.state ^= rng.state >> 27;
    return rng.state * 0x2545F4914F6CDD1Du;
}

int RandomBelow(Random& rng, int n) {
    // With one choice the generator is not advanced, so a forced move uses up no random number.
    // The low 11 bits are dropped as the weakest of this generator.
    return n <= 1 ? 0 : static_cast<int>((NextRandom(rng) >> 11) % static_cast<uint64_t>(n));
}

int FileOf(int square) {
    return square % Files;
}

int RankOf(int square) {
    return square / Files;
}

bool OnBoard(int file, int rank) {
    // Test this before calling At with a computed file, because a file of 8 would silently wrap:
    // file 8 on rank 0 is index 8, which is a2.
    return file >= 0 && file < Files && rank >= 0 && rank < Files;
}

int SideSign(bool white) {
    return white ? 1 : -1;
}

constexpr std::array<std::array<int, 2>, 8> KnightSteps = {
    {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}}};
constexpr std::array<std::array<int, 2>, 8> KingSteps = {
    {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
constexpr std::array<std::array<int, 2>, 4> RookRays = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
constexpr std::array<std::array<int, 2>, 4> BishopRays = {{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};

void SetUpStart(Position& pos) {
    constexpr std::array<int8_t, Files> BackRank = {Rook, Knight, Bishop, Queen,
                                                    King, Bishop, Knight, Rook};
    pos = Position{};
    for (int f = 0; f < Files; ++f) {
        pos.board[static_cast<size_t>(f)] = BackRank[static_cast<size_t>(f)];
        pos.board[static_cast<size_t>(f + 8)] = Pawn;
        pos.board[static_cast<size_t>(f + 48)] = -Pawn;
        pos.board[static_cast<size_t>(f + 56)] =
            static_cast<int8_t>(-BackRank[static_cast<size_t>(f)]);
    }
}

int8_t At(const Position& pos, int file, int rank) {
    return pos.board[static_cast<size_t>(file + Files * rank)];
}

// Whether a piece of the side byWhite attacks square.
bool IsAttacked(const Position& pos, int square, bool byWhite) {
    // Searches outward from the square instead of generating the other side's moves, so it also
    // works for an empty square, as castling needs. Pins do not matter: a pinned piece still gives
    // check.
    const int file = FileOf(square);
    const int rank = RankOf(square);
    const int sign = SideSign(byWhite);
    // A white pawn attacks upwards, so it stands one rank below.
    for (int df : {-1, 1}) {
        const int f = file + df;
        const int r = rank - sign;
        if (OnBoard(f, r) && At(pos, f, r) == sign * Pawn)
            return true;
    }
    for (const auto& step : KnightSteps)
        if (OnBoard(file + step[0], rank + step[1]) &&
            At(pos, file + step[0], rank + step[1]) == sign * Knight)
            return true;
    for (const auto& step : KingSteps)
        if (OnBoard(file + step[0], rank + step[1]) &&
            At(pos, file + step[0], rank + step[1]) == sign * King)
            return true;
    // The first piece met along a ray decides: a matching slider or a queen attacks the square,
    // and another piece of either colour shields it from what stands behind.
    auto rayHits = [&](const auto& rays, int8_t slider) {
        for (const auto& ray : rays) {
            for (int f = file + ray[0], r = rank + ray[1]; OnBoard(f, r);
                 f += ray[0], r += ray[1]) {
                const int8_t piece = At(pos, f, r);
                if (piece == 0)
                    continue;
                if (piece == sign * slider || piece == sign * Queen)
                    return true;
                break;
            }
        }
        return false;
    };
    return rayHits(RookRays, Rook) || rayHits(BishopRays, Bishop);
}

int KingSquare(const Position& pos, bool white) {
    for (int s = 0; s < Squares; ++s)
        if (pos.board[static_cast<size_t>(s)] == SideSign(white) * King)
            return s;
    return -1;
}

bool InCheck(const Position& pos, bool white) {
    const int king = KingSquare(pos, white);
    return king >= 0 && IsAttacked(pos, king, !white);
}

// Adds candidates that may still leave the mover's own king in check; LegalMoves sorts those out.
// The step and ray functions below work the same way.
void AddPawnMoves(const Position& pos, int from, std::vector<Move>& moves) {
    const bool white = pos.whiteToMove;
    const int sign = SideSign(white);
    const int file = FileOf(from);
    const int rank = RankOf(from);
    const int lastRank = white ? 7 : 0;
    auto add = [&](int to, bool enPassant) {
        if (RankOf(to) == lastRank) {
            for (int8_t piece : {Queen, Rook, Bishop, Knight})
                moves.push_back({from, to, piece, false, false});
        } else {
            moves.push_back({from, to, 0, false, enPassant});
        }
    };
    const int ahead = rank + sign;
    if (OnBoard(file, ahead) && At(pos, file, ahead) == 0) {
        add(file + Files * ahead, false);
        const int startRank = white ? 1 : 6;
        // Tested only when the square ahead is empty, so a pawn cannot jump over a piece. From the
        // start rank the second square is always on the board, so OnBoard is not needed.
        if (rank == startRank && At(pos, file, ahead + sign) == 0)
            add(file + Files * (ahead + sign), false);
    }
    for (int df : {-1, 1}) {
        const int f = file + df;
        if (!OnBoard(f, ahead))
            continue;
        const int to = f + Files * ahead;
        // A negative product means a piece of the other side. An en passant target is empty, so it
        // fails this test and is recognised by its square alone.
        if (At(pos, f, ahead) * sign < 0)
            add(to, false);
        else if (to == pos.enPassant)
            add(to, true);
    }
}

void AddStepMoves(const Position& pos, int from, const auto& steps, std::vector<Move>& moves) {
    const int sign = SideSign(pos.whiteToMove);
    for (const auto& step : steps) {
        const int f = FileOf(from) + step[0];
        const int r = RankOf(from) + step[1];
        if (OnBoard(f, r) && At(pos, f, r) * sign <= 0)
            moves.push_back({from, f + Files * r});
    }
}

void AddRayMoves(const Position& pos, int from, const auto& rays, std::vector<Move>& moves) {
    const int sign = SideSign(pos.whiteToMove);
    for (const auto& ray : rays) {
        for (int f = FileOf(from) + ray[0], r = RankOf(from) + ray[1]; OnBoard(f, r);
             f += ray[0], r += ray[1]) {
            const int8_t piece = At(pos, f, r);
            // An own piece ends the ray before its square, an enemy piece just after it, since it
            // can be taken.
            if (piece * sign > 0)
                break;
            moves.push_back({from, f + Files * r});
            if (piece != 0)
                break;
        }
    }
}

void AddCastlingMoves(const Position& pos, std::vector<Move>& moves) {
    const bool white = pos.whiteToMove;
    const int home = white ? 4 : 60;
    const int shortRight = white ? WhiteShort : BlackShort;
    const int longRight = white ? WhiteLong : BlackLong;
    // Castling out of, through or into check is refused here, because the filter in LegalMoves
    // sees just the final position. King and rook are looked for on their squares as well as in
    // the rights.
    if (pos.board[static_cast<size_t>(home)] != SideSign(white) * King ||
        IsAttacked(pos, home, !white))
        return;
    auto empty = [&](int square) { return pos.board[static_cast<size_t>(square)] == 0; };
    if ((pos.castling & shortRight) && empty(home + 1) && empty(home + 2) &&
        pos.board[static_cast<size_t>(home + 3)] == SideSign(white) * Rook &&
        !IsAttacked(pos, home + 1, !white) && !IsAttacked(pos, home + 2, !white))
        moves.push_back({home, home + 2, 0, true, false});
    // Three squares must be empty but two unattacked: the rook crosses the b-file square, the king
    // does not.
    if ((pos.castling & longRight) && empty(home - 1) && empty(home - 2) && empty(home - 3) &&
        pos.board[static_cast<size_t>(home - 4)] == SideSign(white) * Rook &&
        !IsAttacked(pos, home - 1, !white) && !IsAttacked(pos, home - 2, !white))
        moves.push_back({home, home - 2, 0, true, false});
}

Position AfterMove(const Position& pos, const Move& move) {
    Position next = pos;
    const int8_t piece = pos.board[static_cast<size_t>(move.from)];
    const int sign = SideSign(pos.whiteToMove);
    next.board[static_cast<size_t>(move.from)] = 0;
    next.board[static_cast<size_t>(move.to)] =
        move.promotion ? static_cast<int8_t>(sign * move.promotion) : piece;
    // The pawn taken en passant stands behind the target square: White moving to 44 (e6) removes
    // the pawn on 36 (e5).
    if (move.enPassant)
        next.board[static_cast<size_t>(move.to - sign * Files)] = 0;
    // The rook goes to the square the king crossed: when the king moves 4 to 6 the rook moves 7 to
    // 5, and when it moves 4 to 2 the rook moves 0 to 3.
    if (move.castle) {
        const bool isShort = move.to > move.from;
        const int rookFrom = isShort ? move.from + 3 : move.from - 4;
        const int rookTo = isShort ? move.from + 1 : move.from - 1;
        next.board[static_cast<size_t>(rookTo)] = next.board[static_cast<size_t>(rookFrom)];
        next.board[static_cast<size_t>(rookFrom)] = 0;
    }
    // A king's move, or a rook leaving or lost on its corner, ends the right.
    auto clearCorner = [&](int square) {
        if (square == 7)
            next.castling &= ~WhiteShort;
        if (square == 0)
            next.castling &= ~WhiteLong;
        if (square == 63)
            next.castling &= ~BlackShort;
        if (square == 56)
            next.castling &= ~BlackLong;
    };
    // Both ends count: a rook going from 0 (a1) to take on 56 (a8) ends WhiteLong and BlackLong in
    // one move.
    clearCorner(move.from);
    clearCorner(move.to);
    if (piece == King)
        next.castling &= ~(WhiteShort | WhiteLong);
    if (piece == -King)
        next.castling &= ~(BlackShort | BlackLong);
    // Cleared first, so an en passant chance lasts for one reply. A pawn step from 12 (e2) to 28
    // (e4) then sets (12 + 28) / 2 = 20 (e3), whether or not an enemy pawn can use it.
    next.enPassant = -1;
    if ((piece == Pawn || piece == -Pawn) && std::abs(move.to - move.from) == 2 * Files)
        next.enPassant = (move.from + move.to) / 2;
    next.whiteToMove = !pos.whiteToMove;
    return next;
}

std::vector<Move> LegalMoves(const Position& pos) {
    // The order of this list is part of the output: PlayRandomGame picks by index, so generating
    // moves in another order changes the games written.
    std::vector<Move> candidates;
    const int sign = SideSign(pos.whiteToMove);
    for (int s = 0; s < Squares; ++s) {
        const int8_t piece = static_cast<int8_t>(pos.board[static_cast<size_t>(s)] * sign);
        if (piece == Pawn)
            AddPawnMoves(pos, s, candidates);
        else if (piece == Knight)
            AddStepMoves(pos, s, KnightSteps, candidates);
        else if (piece == Bishop)
            AddRayMoves(pos, s, BishopRays, candidates);
        else if (piece == Rook)
            AddRayMoves(pos, s, RookRays, candidates);
        else if (piece == Queen) {
            AddRayMoves(pos, s, RookRays, candidates);
            AddRayMoves(pos, s, BishopRays, candidates);
        } else if (piece == King) {
            AddStepMoves(pos, s, KingSteps, candidates);
        }
    }
    AddCastlingMoves(pos, candidates);
    std::vector<Move> legal;
    // Each candidate is played on a copy and kept if the mover's king is not attacked afterwards.
    // This one test covers pins, king steps into attack and en passant captures that open a line.
    for (const Move& move : candidates)
        if (!InCheck(AfterMove(pos, move), pos.whiteToMove))
            legal.push_back(move);
    return legal;
}

std::string SquareName(int square) {
    return std::string(1, static_cast<char>('a' + FileOf(square))) +
           static_cast<char>('1' + RankOf(square));
}

// The move in standard algebraic notation; legal holds every legal move of pos.
std::string MoveText(const Position& pos, const Move& move, const std::vector<Move>& legal) {
    std::string text;
    const int8_t piece = static_cast<int8_t>(std::abs(pos.board[static_cast<size_t>(move.from)]));
    // An en passant capture lands on an empty square, so the flag has to be asked as well.
    const bool capture = pos.board[static_cast<size_t>(move.to)] != 0 || move.enPassant;
    if (move.castle) {
        text = move.to > move.from ? "O-O" : "O-O-O";
    } else if (piece == Pawn) {
        if (capture)
            text = std::string(1, static_cast<char>('a' + FileOf(move.from))) + "x";
        text += SquareName(move.to);
        if (move.promotion)
            text += std::string("=") + PieceLetters[move.promotion];
    } else {
        text = PieceLetters[piece];
        bool rival = false, sameFile = false, sameRank = false;
        // A rival is another piece of the same kind that can legally reach the same square. As
        // legal is already filtered, a pinned piece that may not go there is no rival and adds no
        // extra letter.
        for (const Move& other : legal) {
            if (other.to != move.to || other.from == move.from ||
                std::abs(pos.board[static_cast<size_t>(other.from)]) != piece)
                continue;
            rival = true;
            sameFile |= FileOf(other.from) == FileOf(move.from);
            sameRank |= RankOf(other.from) == RankOf(move.from);
        }
        if (rival) {
            // The file is preferred, then the rank, then both: knights on b1 and f3 give Nbd2,
            // rooks on a1 and a5 give R1a3, and a queen on h4 with others on e4 and h1 gives
            // Qh4e1.
            if (!sameFile)
                text += static_cast<char>('a' + FileOf(move.from));
            else if (!sameRank)
                text += static_cast<char>('1' + RankOf(move.from));
            else
                text += SquareName(move.from);
        }
        if (capture)
            text += 'x';
        text += SquareName(move.to);
    }
    // After the move the opponent is to move, so next.whiteToMove names the king to test. Replies
    // are generated only when there is a check; a stalemating move gets no mark.
    const Position next = AfterMove(pos, move);
    if (InCheck(next, next.whiteToMove))
        text += LegalMoves(next).empty() ? "#" : "+";
    return text;
}

// A game of plies random legal moves as move-text tokens; false when the game
// ended before (no legal move left) or ends in mate, which would not agree
// with the result the game's tags give.
bool PlayRandomGame(Random& rng, int plies, std::vector<std::string>& tokens) {
    tokens.clear();
    Position pos;
    SetUpStart(pos);
    for (int ply = 0; ply < plies; ++ply) {
        const std::vector<Move> legal = LegalMoves(pos);
        if (legal.empty())
            return false;
        const Move& move =
            legal[static_cast<size_t>(RandomBelow(rng, static_cast<int>(legal.size())))];
        // Plies 0 and 1 are move 1, and ply 2 opens move 2. The number is a token of its own, so a
        // line may break between it and the move.
        if (pos.whiteToMove)
            tokens.push_back(std::to_string(ply / 2 + 1) + ".");
        tokens.push_back(MoveText(pos, move, legal));
        pos = AfterMove(pos, move);
    }
    // plies must be at least 1, or there is no last token to look at; main sees to that.
    return tokens.back().back() != '#';
}

// The value of a tag line [Name "value"], or empty when line is another tag.
std::string TagValue(const std::string& line, const char* name) {
    // The space and quote in head keep a longer tag name from matching. For [PlyCount "84"] head
    // is 11 characters long, the last quote is at index 13, and the value is the 2 characters
    // between.
    const std::string head = std::string("[") + name + " \"";
    if (line.compare(0, head.size(), head) != 0)
        return "";
    const size_t end = line.rfind('"');
    return end > head.size() ? line.substr(head.size(), end - head.size()) : "";
}

void WriteMoveText(std::FILE* out, const std::vector<std::string>& tokens, const char* lineEnd) {
    std::string line;
    for (const std::string& token : tokens) {
        // The 1 is the space before the token: a line of 76 characters still takes a token of 2
        // and ends at 79, but a token of 3 starts a new line. Line-end characters are not counted.
        if (!line.empty() && line.size() + 1 + token.size() > MoveTextColumns) {
            std::fputs(line.c_str(), out);
            std::fputs(lineEnd, out);
            line.clear();
        }
        if (!line.empty())
            line += ' ';
        line += token;
    }
    std::fputs(line.c_str(), out);
    std::fputs(lineEnd, out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: LegalGames <in.pgn> <out.pgn>\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "LegalGames: cannot open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "LegalGames: cannot create %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    // One generator serves the whole run, so a game depends on the games and replays before it;
    // adding a game to the input can change those after it.
    Random rng;
    const char* lineEnd = nullptr;
    std::vector<std::string> tags;
    std::vector<std::string> tokens;
    bool inMoveText = false;
    int games = 0;
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t got;
    while ((got = getline(&buffer, &capacity, in)) > 0) {
        std::string line(buffer, static_cast<size_t>(got));
        const bool crlf = line.size() >= 2 && line[line.size() - 2] == '\r';
        if (lineEnd == nullptr)
            lineEnd = crlf ? "\r\n" : "\n";
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inMoveText = false;
            tags.push_back(line);
            continue;
        }
        if (inMoveText || !line.empty() || tags.empty())
            continue; // the old move text and the blank line after it
        // The blank line after a game's tags: the game is written whole.
        int plies = DefaultPlies;
        std::string result = "*";
        for (const std::string& tag : tags) {
            if (std::string value = TagValue(tag, "PlyCount"); !value.empty())
                plies = std::atoi(value.c_str());
            if (std::string value = TagValue(tag, "Result"); !value.empty())
                result = value;
        }
        // atoi gives 0 for text that does not start with a number, so such a tag falls back to
        // 100, as do 0 and 1001, while 1000 is kept.
        if (plies < 1 || plies > MaxPlies)
            plies = DefaultPlies;
        // The condition does the work: PlayRandomGame runs until it succeeds, at most 1001 times,
        // and after that the last game's tokens are used as they are.
        for (int replay = 0; !PlayRandomGame(rng, plies, tokens) && replay < MaxReplays; ++replay) {
        }
        // Added after the replays, since PlayRandomGame clears tokens and reads the last one as a
        // move; it is then wrapped like the rest.
        tokens.push_back(result);
        for (const std::string& tag : tags) {
            std::fputs(tag.c_str(), out);
            std::fputs(lineEnd, out);
        }
        std::fputs(lineEnd, out);
        WriteMoveText(out, tokens, lineEnd);
        std::fputs(lineEnd, out);
        tags.clear();
        // Skips the old move text up to the next tag line, blank lines included.
        inMoveText = true;
        ++games;
    }
    std::free(buffer);
    std::fclose(in);
    // Closing flushes the buffered output, so a write error may first show up here.
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "LegalGames: cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    std::printf("%s: %d games with legal move text\n", argv[2], games);
    return 0;
}
