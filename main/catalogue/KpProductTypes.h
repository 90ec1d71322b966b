#ifndef KPPRODUCTTYPES_H
#define KPPRODUCTTYPES_H

#include "KpAbstractProduct.h"

// The product classes, one per product type word. They take the constructor values of
// KpAbstractProduct unchanged and differ only in their capability answers.

/** Type "image": a single-picture product, or a complex one when it names a plug-in. */
class KpProductImage : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
};

/** Type "fun": a single-picture product, or a complex one when it names a plug-in. */
class KpProductFun : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
};

/** Type "poster": a single-picture product, or a complex one when it names a plug-in. */
class KpProductPoster : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
};

/** Type "art": a single-picture product, or a complex one when it names a plug-in. */
class KpProductArt : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
};

/** Type "print": a print product; never in the cart selector. */
class KpProductPrint : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool isStandardSingleImageProduct() const override;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
};

/** Type "order": a complex product that belongs to the order as a whole. */
class KpProductOrder : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool isStandardSingleImageProduct() const override;
    bool isComplexProduct() const override;
    bool hasQuality() const override;
    bool hasComplete() const override;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
    bool isOrderProduct() const override;
};

/** Type "thirdparty": a complex product of a third party. */
class KpProductThirdparty : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool isStandardSingleImageProduct() const override;
    bool isComplexProduct() const override;
    bool hasQuality() const override;
    bool hasComplete() const override;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
};

/** Type "fee": an article without picture. */
class KpProductFee : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool isStandardSingleImageProduct() const override;
    bool isComplexProduct() const override;
    bool hasQuality() const override;
    bool hasComplete() const override;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
};

/** Type "shipment": an article without picture. */
class KpProductShipment : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool isStandardSingleImageProduct() const override;
    bool isComplexProduct() const override;
    bool hasQuality() const override;
    bool hasComplete() const override;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
};

/** Type "voucher": an article without picture. */
class KpProductVoucher : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool isStandardSingleImageProduct() const override;
    bool isComplexProduct() const override;
    bool hasQuality() const override;
    bool hasComplete() const override;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
};

/** Type "other": an article without picture. */
class KpProductOther : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool isStandardSingleImageProduct() const override;
    bool isComplexProduct() const override;
    bool hasQuality() const override;
    bool hasComplete() const override;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
};

/** Type "download": an article without picture. */
class KpProductDownload : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool isStandardSingleImageProduct() const override;
    bool isComplexProduct() const override;
    bool hasQuality() const override;
    bool hasComplete() const override;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
};

/** Type "base": an article without picture. */
class KpProductBase : public KpAbstractProduct
{
public:
    using KpAbstractProduct::KpAbstractProduct;
    bool isStandardSingleImageProduct() const override;
    bool isComplexProduct() const override;
    bool hasQuality() const override;
    bool hasComplete() const override;
    bool hasImageSizeText() const override;
    bool canEdit() const override;
    bool canEditProperties() const override;
};

#endif // KPPRODUCTTYPES_H
