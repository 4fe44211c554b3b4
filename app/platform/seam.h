#pragma once
#include <functional>

// The places where dosedesk meets what a test cannot have (the mounted
// volumes, the folder of its local data, file choosers, the desktop's
// handlers, the clock, processes) all follow one pattern:
//  - a small interface deriving from Seam<Interface>, with the production
//    implementation beside it, returned by Interface::system();
//  - Interface::current() is the implementation in use;
//  - Interface::install(&other) puts another in its place (not owned), and
//    install(nullptr) restores the system's; Seams::resetAll() restores
//    every seam that was changed (the test environment calls it);
//  - stand-ins for tests live in app/stand-ins/<what they stand in for>/.
namespace Seams {

// Registers what resetAll() does for one seam.
void addReset(std::function<void()> reset);
void resetAll();

} // namespace Seams

template <class Interface>
class Seam
{
public:
    static Interface &current()
    {
        Interface *installed = slot();
        return installed ? *installed : Interface::system();
    }

    static void install(Interface *implementation)
    {
        static const bool registered = (Seams::addReset([] { slot() = nullptr; }), true);
        (void)registered;
        slot() = implementation;
    }

protected:
    Seam() = default;
    ~Seam() = default;

private:
    static Interface *&slot()
    {
        static Interface *installed = nullptr;
        return installed;
    }
};
