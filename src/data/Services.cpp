/*
 * Keeps one function-local set of slots, built on first use, and has both helpers read their slot
 * afresh at each call.
 */
#include "data/Services.h"

Services& AppServices()
{
    static Services services;
    return services;
}

void QueueStockValueJobs(const std::vector<TCalcStockValueJob>& jobs)
{
    if (IStockValueQueue* queue = AppServices().StockValueQueue)
        for (const TCalcStockValueJob& job : jobs)
            queue->AddJob(job);
}

void ReloadJournal(int64_t transactId)
{
    if (IJournalView* journal = AppServices().Journal)
        journal->LoadJournal(transactId);
}
