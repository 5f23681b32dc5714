#pragma once

// Everything of the reactive core in one include: observables and every operator, the subjects,
// the schedulers. Smaller programs compile faster with the headers of what they use.
#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/Observable.h"
#include "platform/rx/QueueScheduler.h"
#include "platform/rx/ReplaySubject.h"
#include "platform/rx/Scheduler.h"
#include "platform/rx/Subject.h"
#include "platform/rx/ThreadPoolScheduler.h"
#include "platform/rx/VirtualTimeScheduler.h"
