#include "surveytargetexpressiondataprovider_p.h"

Vantora::SurveyTargetExpressionDataProvider::~SurveyTargetExpressionDataProvider() = default;
