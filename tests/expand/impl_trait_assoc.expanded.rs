#![feature(impl_trait_in_assoc_type)]
use std::fmt::Display;
pub trait Source {
    type Out: Display;
    type Boxed: Display;
    #[must_use]
    #[allow(elided_named_lifetimes, clippy::type_complexity, clippy::type_repetition_in_bounds)]
    fn o<'life0, 'kestrel>(
        &'life0 self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = Self::Out> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: 'kestrel;
    #[must_use]
    #[allow(elided_named_lifetimes, clippy::type_complexity, clippy::type_repetition_in_bounds)]
    fn p<'kestrel>() -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = Self::Out> + ::core::marker::Send + 'kestrel>
    >
    where
        Self: 'kestrel;
    #[must_use]
    #[allow(elided_named_lifetimes, clippy::type_complexity, clippy::type_repetition_in_bounds)]
    fn q<'life0, 'kestrel>(
        x: &'life0 u8
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = Self::Out> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: 'kestrel;
    #[must_use]
    #[allow(elided_named_lifetimes, clippy::type_complexity, clippy::type_repetition_in_bounds)]
    fn b<'life0, 'kestrel>(
        &'life0 self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = Self::Boxed> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: 'kestrel;
}
pub struct Num(pub u8);
impl Source for Num {
    type Out = impl Display;
    type Boxed = Box<u8>;
    #[allow(
        elided_named_lifetimes,
        clippy::async_yields_async,
        clippy::diverging_sub_expression,
        clippy::let_unit_value,
        clippy::needless_arbitrary_self_type,
        clippy::no_effect_underscore_binding,
        clippy::shadow_same,
        clippy::type_complexity,
        clippy::type_repetition_in_bounds,
        clippy::used_underscore_binding
    )]
    fn o<'life0, 'kestrel>(
        &'life0 self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = Self::Out> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: 'kestrel
    {
        Box::pin(async move {
            {
                self.0
            }
        })
    }
    #[allow(
        elided_named_lifetimes,
        clippy::async_yields_async,
        clippy::diverging_sub_expression,
        clippy::let_unit_value,
        clippy::needless_arbitrary_self_type,
        clippy::no_effect_underscore_binding,
        clippy::shadow_same,
        clippy::type_complexity,
        clippy::type_repetition_in_bounds,
        clippy::used_underscore_binding
    )]
    fn p<'kestrel>() -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = Self::Out> + ::core::marker::Send + 'kestrel>
    >
    where
        Self: 'kestrel
    {
        Box::pin(async move {
            let v = 1u8;
            v
        })
    }
    #[allow(
        elided_named_lifetimes,
        clippy::async_yields_async,
        clippy::diverging_sub_expression,
        clippy::let_unit_value,
        clippy::needless_arbitrary_self_type,
        clippy::no_effect_underscore_binding,
        clippy::shadow_same,
        clippy::type_complexity,
        clippy::type_repetition_in_bounds,
        clippy::used_underscore_binding
    )]
    fn q<'life0, 'kestrel>(
        x: &'life0 u8
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = Self::Out> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: 'kestrel
    {
        Box::pin(async move {
            {
                *x
            }
        })
    }
    #[allow(
        elided_named_lifetimes,
        clippy::async_yields_async,
        clippy::diverging_sub_expression,
        clippy::let_unit_value,
        clippy::needless_arbitrary_self_type,
        clippy::no_effect_underscore_binding,
        clippy::shadow_same,
        clippy::type_complexity,
        clippy::type_repetition_in_bounds,
        clippy::used_underscore_binding
    )]
    fn b<'life0, 'kestrel>(
        &'life0 self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = Self::Boxed> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) =
                ::core::option::Option::None::<Self::Boxed>
            {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: Self::Boxed = {
                Box::new(self.0)
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
}
