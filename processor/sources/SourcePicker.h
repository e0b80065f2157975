#pragma once

#include "processor/sources/SampleLibrary.h"
#include "processor/sources/SampleStore.h"
#include "processor/state/BaseProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace lumora
{

// Source ids: "none", "builtin:" and a number, or the full path of an audio file.
juce::String makeBuiltinId (int n);
bool isNoneSource (const juce::String& id);
// The number after the first ':' (0 when absent or not a number), clamped to 0..7.
int builtinIndexFromId (const juce::String& id);

/*  Decides what the instrument plays: a built-in source, an audio file, or nothing. The only
    writer of its sample store.

    Every change of source is a request with its own number; the store takes a sample only for
    the newest request, so the audio thread never gets a superseded one. Where a request is made:
    - on the message thread, a cached built-in source (or nothing) is published at once, and a
      built-in source's first synthesis or a file's decoding runs on the loader thread, which
      hands the result to the store itself;
    - on a host's thread (loading a state, changing the program), the sample is made and
      published right there, so the next block already plays it;
    - on the audio thread, it is posted to the message thread.
    An offline render waits, once and for a bounded time, for a request still on its way.

    Threads: the message thread for everything, with these exceptions: getCurrentId() and
    getIdToSave() on any thread; read() and setInternal() on any thread (see above);
    awaitRequestedSource() on the audio thread. The audio thread otherwise only reads the store.
*/
class SourcePicker
{
public:
    explicit SourcePicker (BaseProcessor& processor);
    ~SourcePicker();

    // Undoable: runs setInternal when id is new, or when the current source is missing.
    void choose (const juce::String& id);
    // direction +1 or -1 through listSourceIds(), wrapping; rescans when the last timed scan is
    // over 3 s old.
    void step (int direction);
    juce::StringArray listSourceIds() const;
    void clear();
    void rescan();
    void browse();
    // Applies the source a loaded state names (key in extra), the fallback when it names none.
    void read (const juce::ValueTree& extra, const juce::Identifier& key);
    void setInternal (const juce::String& id);
    void showMenu (juce::Component& target, std::function<void()> onLoadFile);

    // The source menu's contents and its result handling, for a given copy of the library.
    juce::PopupMenu buildMenu (const std::vector<juce::String>& files) const;
    void handleMenuResult (int result, const std::vector<juce::String>& files,
                           const std::function<void()>& onLoadFile);

    static constexpr int kMenuLoadFile = 5001;
    static constexpr int kMenuOpenFolder = 5002;
    static constexpr int kMenuRescan = 5003;
    static constexpr int kMenuEmpty = 5004;
    static constexpr int kMenuFirstFile = 1000;
    static constexpr juce::uint32 kRescanIntervalMs = 3000;

    // Audio thread, offline rendering: waits, at most timeoutMs and only once per request,
    // until the newest request's sample is in the store.
    void awaitRequestedSource (int timeoutMs) noexcept;
    static constexpr int kOfflineWaitMs = 5000;

    juce::String getCurrentId() const;
    // What a state saved now names: the id posted from another thread and not yet applied, else
    // the current one. Any thread.
    juce::String getIdToSave() const;
    bool isMissing() const noexcept { return missing.load(); }
    bool isLoading() const noexcept { return loading.load(); }
    int getFallbackBuiltin() const noexcept { return fallbackBuiltin; }
    int getGeneration() const noexcept { return generation.load(); }
    // True while the newest request's sample has not reached the store yet. Any thread.
    bool isRequestInFlight() const noexcept { return publishedGeneration.load() != generation.load(); }
    std::weak_ptr<bool> getAliveFlag() const { return alive; }
    SampleStore& getStore() noexcept { return store; }
    // Where "Load source" opens: the library folder, else the Music folder, else the nearest
    // folder above it that exists.
    juce::File getBrowseStartFolder() const;
    const SampleLibrary& getLibrary() const noexcept { return library; }

private:
    // What a request hands the store, and whether it stands in for a file that cannot be played.
    struct Made
    {
        std::shared_ptr<SampleData> sample;
        bool missing = false;
    };

    // A new request on the message thread.
    void apply (const juce::String& id);
    // Carries out request number `request` for id on the message thread.
    void start (const juce::String& id, int request);
    // A request off the message thread: made here on a host's thread, posted from the audio thread.
    void request (const juce::String& id);
    int claimOffThread (const juce::String& id);
    // Message thread: makes an off-thread request current, unless a newer one came since.
    bool takeOffThread (const juce::String& id, int requestNumber);
    void finishOffThread (const juce::String& id, int requestNumber, bool fileMissing);
    // The sample for id, synthesised or decoded on the calling thread. Any thread.
    static Made makeNow (const juce::String& id, int fallback);
    // Publishes sample when requestNumber is still the newest request. Any thread but the audio thread.
    void publishFor (int requestNumber, std::shared_ptr<SampleData> sample);
    void finishLoad (bool fileMissing, int requestNumber);
    // Makes the sample for id on the loader thread, which publishes it (the fallback for a file
    // that cannot be played); the flags follow on the message thread.
    void loadOnLoaderThread (const juce::String& id, int requestNumber);
    // Runs call on the message thread later, unless the picker is gone by then.
    void post (std::function<void (SourcePicker&)> call);

    // Lets the loader thread publish while the picker lives: the destructor waits for a hand-over
    // in progress, and none starts after it.
    struct Lifetime
    {
        std::mutex mutex;
        bool alive = true;
    };

    BaseProcessor* processor;
    const int fallbackBuiltin = 0;
    SampleStore store;
    SampleLibrary library;
    juce::String currentId;
    juce::String pendingId;       // requested off the message thread, not yet applied there
    int pendingGeneration = 0;    // its request; pending while it is the newest
    std::atomic<bool> missing { false };
    std::atomic<bool> loading { false };
    std::atomic<int> generation { 0 };          // the newest request; claimed under idLock
    std::atomic<int> publishedGeneration { 0 }; // the request whose sample the store holds
    int awaitedGeneration = 0;                  // audio thread: the request last waited for
    juce::uint32 lastScanMs = 0;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    std::shared_ptr<Lifetime> lifetime = std::make_shared<Lifetime>();

    // Guards currentId, the pending request and the claiming of request numbers: host threads
    // request sources and read ids for state saves.
    mutable juce::CriticalSection idLock;

    JUCE_DECLARE_NON_COPYABLE (SourcePicker)
};

} // namespace lumora
