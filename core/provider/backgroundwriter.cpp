#include "backgroundwriter_p.h"

using namespace Vantora;

namespace {

struct StoragePool : QThreadPool
{
    StoragePool()
    {
        // One thread keeps the writes in the order they were made.
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
        setObjectName(QStringLiteral("Mirelo storage"));
    }
};

Q_GLOBAL_STATIC(StoragePool, storagePool)

} // namespace

BackgroundWriter::BackgroundWriter() = default;

BackgroundWriter::~BackgroundWriter()
{
    waitForDone();
}

void BackgroundWriter::run(std::function<void()> job)
{
    storagePool()->start(std::move(job));
}

void BackgroundWriter::waitForDone()
{
    storagePool()->waitForDone();
}
