// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "surveytargetexpressiondataprovider_p.h"

Vantora::SurveyTargetExpressionDataProvider::~SurveyTargetExpressionDataProvider() = default;
