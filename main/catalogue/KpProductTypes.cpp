/*
 * Answers the capability questions about a product with constants fixed per product type, so that
 * callers holding a KpAbstractProduct get the right behaviour through virtual dispatch instead of
 * comparing type words. No answer reads the product's data, so none depends on constructor values
 * or on the order of calls. A question that a class leaves out here is answered by
 * KpAbstractProduct. The classes fall into picture types, print, order and third-party products,
 * and articles that answer no to everything asked here.
 */
#include "KpProductTypes.h"

// The single-picture, complex, quality and completeness questions stay with the base class,
// because for this type the answer can differ from product to product. A constant here would cut
// that off.
bool KpProductImage::hasImageSizeText() const { return true; }
bool KpProductImage::canEdit() const { return true; }
bool KpProductImage::canEditProperties() const { return true; }

// Same three answers as the image type; poster and art repeat them too, so a change meant for all
// picture types has to be made in four places.
bool KpProductFun::hasImageSizeText() const { return true; }
bool KpProductFun::canEdit() const { return true; }
bool KpProductFun::canEditProperties() const { return true; }

bool KpProductPoster::hasImageSizeText() const { return true; }
bool KpProductPoster::canEdit() const { return true; }
bool KpProductPoster::canEditProperties() const { return true; }

bool KpProductArt::hasImageSizeText() const { return true; }
bool KpProductArt::canEdit() const { return true; }
bool KpProductArt::canEditProperties() const { return true; }

// Fixed to false whatever the product's data say, while isComplexProduct() is still left to the
// base class.
bool KpProductPrint::isStandardSingleImageProduct() const { return false; }
bool KpProductPrint::hasImageSizeText() const { return false; }
bool KpProductPrint::canEdit() const { return true; }
// Editing and editing properties are independent answers: print gives true/false, order
// false/true, image true/true and fee false/false. Code must not infer one from the other.
bool KpProductPrint::canEditProperties() const { return false; }

bool KpProductOrder::isStandardSingleImageProduct() const { return false; }
// Complex by type, so unlike the picture types it needs no plug-in name for this.
bool KpProductOrder::isComplexProduct() const { return true; }
bool KpProductOrder::hasQuality() const { return false; }
bool KpProductOrder::hasComplete() const { return false; }
bool KpProductOrder::hasImageSizeText() const { return false; }
bool KpProductOrder::canEdit() const { return false; }
bool KpProductOrder::canEditProperties() const { return true; }
// The one override of this question among these classes, and the one answer that sets an order
// product apart from a third-party one.
bool KpProductOrder::isOrderProduct() const { return true; }

// All seven answers equal those of the order type; isOrderProduct() is inherited.
bool KpProductThirdparty::isStandardSingleImageProduct() const { return false; }
bool KpProductThirdparty::isComplexProduct() const { return true; }
bool KpProductThirdparty::hasQuality() const { return false; }
bool KpProductThirdparty::hasComplete() const { return false; }
bool KpProductThirdparty::hasImageSizeText() const { return false; }
bool KpProductThirdparty::canEdit() const { return false; }
bool KpProductThirdparty::canEditProperties() const { return true; }

// Neither single-picture nor complex: callers must expect products for which both answers are
// false. This does not take the article out of the offer, since KpProductList::offeredProduct also
// counts articles without picture.
bool KpProductFee::isStandardSingleImageProduct() const { return false; }
bool KpProductFee::isComplexProduct() const { return false; }
bool KpProductFee::hasQuality() const { return false; }
bool KpProductFee::hasComplete() const { return false; }
bool KpProductFee::hasImageSizeText() const { return false; }
bool KpProductFee::canEdit() const { return false; }
bool KpProductFee::canEditProperties() const { return false; }

// From here to the end each class repeats the seven refusals of the fee type, as they share no
// common intermediate class; a new capability with a different base default needs an override in
// each.
bool KpProductShipment::isStandardSingleImageProduct() const { return false; }
bool KpProductShipment::isComplexProduct() const { return false; }
bool KpProductShipment::hasQuality() const { return false; }
bool KpProductShipment::hasComplete() const { return false; }
bool KpProductShipment::hasImageSizeText() const { return false; }
bool KpProductShipment::canEdit() const { return false; }
bool KpProductShipment::canEditProperties() const { return false; }

bool KpProductVoucher::isStandardSingleImageProduct() const { return false; }
bool KpProductVoucher::isComplexProduct() const { return false; }
bool KpProductVoucher::hasQuality() const { return false; }
bool KpProductVoucher::hasComplete() const { return false; }
bool KpProductVoucher::hasImageSizeText() const { return false; }
bool KpProductVoucher::canEdit() const { return false; }
bool KpProductVoucher::canEditProperties() const { return false; }

bool KpProductOther::isStandardSingleImageProduct() const { return false; }
bool KpProductOther::isComplexProduct() const { return false; }
bool KpProductOther::hasQuality() const { return false; }
bool KpProductOther::hasComplete() const { return false; }
bool KpProductOther::hasImageSizeText() const { return false; }
bool KpProductOther::canEdit() const { return false; }
bool KpProductOther::canEditProperties() const { return false; }

bool KpProductDownload::isStandardSingleImageProduct() const { return false; }
bool KpProductDownload::isComplexProduct() const { return false; }
bool KpProductDownload::hasQuality() const { return false; }
bool KpProductDownload::hasComplete() const { return false; }
bool KpProductDownload::hasImageSizeText() const { return false; }
bool KpProductDownload::canEdit() const { return false; }
bool KpProductDownload::canEditProperties() const { return false; }

// An ordinary product type like its neighbours, not the parent of the other classes: changing
// these answers affects type "base" alone.
bool KpProductBase::isStandardSingleImageProduct() const { return false; }
bool KpProductBase::isComplexProduct() const { return false; }
bool KpProductBase::hasQuality() const { return false; }
bool KpProductBase::hasComplete() const { return false; }
bool KpProductBase::hasImageSizeText() const { return false; }
bool KpProductBase::canEdit() const { return false; }
bool KpProductBase::canEditProperties() const { return false; }
