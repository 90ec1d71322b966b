#ifndef KPSOUND_H
#define KPSOUND_H

// The editor's sound effects (page turn, start of moving, rotating and resizing), played from
// the shared plug-in resources when the user's sound setting is on. One sound plays at a
// time: a running sound is not interrupted; a finished one is replaced when another effect is
// asked for; stop() (mouse released) ends and forgets it.

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace fun_040904 {

// One playable sound file.
class KpSoundPlayer
{
public:
    virtual ~KpSoundPlayer() {}
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isFinished() const = 0;
};

class KpSound
{
public:
    using PlayerFactory = std::function<std::unique_ptr<KpSoundPlayer>(const QString& path)>;

    static bool useSound();
    static void startSound(const QString& name, bool flag);
    static void pageTurn();
    static void startMove();
    static void startRotate();
    static void startResize();
    static void stop();

    // Replaces the maker of players (tests); empty: the platform's sound effects.
    static void setPlayerFactory(PlayerFactory factory);
    // The file of the sound being kept, empty when none.
    static QString currentFile();

private:
    KpSound() = delete;
};

} // namespace fun_040904

#endif // KPSOUND_H
