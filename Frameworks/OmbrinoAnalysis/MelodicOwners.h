#pragma once
// Move-only owners of the melodic records (MelodicWeights.h): each holds one
// record and releases its arrays once (RecordOwner.h); take() serves the
// calls that take over an array (M2D_ExtWeightPoint, M2D_ExtWeightList,
// preMotif). A view (restList, genPow's layer) is never given to an owner.

#include "Frameworks/OmbrinoAnalysis/MelodicWeights.h"
#include "Frameworks/OmbrinoAnalysis/RecordOwner.h"

using M2DMotifOwner = RecordOwner<M2DMotif, releaseM2DMotif>;
using M2DMotifLayerOwner = RecordOwner<M2DMotifLayer, releaseM2DMotifLayer>;
using M2DMotifListOwner = RecordOwner<M2DMotifList, releaseM2DMotifList>;
using M2DWeightListOwner = RecordOwner<M2DWeightList, releaseM2DWeightList>;
using M2DWeightListArrayOwner = RecordOwner<M2DWeightListArray, releaseM2DWeightListArray>;
using M2DSignListOwner = RecordOwner<M2DSignList, releaseM2DSignList>;
