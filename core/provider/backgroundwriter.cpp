#include "backgroundwriter_p.h"

using namespace Vantora;

BackgroundWriter::BackgroundWriter()
{
    // One thread keeps the writes in the order they were made.
    pool.setMaxThreadCount(1);
    pool.setObjectName(QStringLiteral("Mirelo storage"));
}

BackgroundWriter::~BackgroundWriter()
{
    pool.waitForDone();
}

void BackgroundWriter::run(std::function<void()> job)
{
    pool.start(std::move(job));
}

void BackgroundWriter::waitForDone()
{
    pool.waitForDone();
}
