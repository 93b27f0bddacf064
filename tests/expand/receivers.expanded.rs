pub trait Receivers {
    fn id(&self) -> u8;
    #[must_use]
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
    fn by_ref<'life0, 'kestrel>(
        &'life0 self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Sync + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: u8 = {
                self.id()
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
    #[must_use]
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
    fn by_mut<'life0, 'kestrel>(
        &'life0 mut self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Send + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let mut __self = self;
            let __ret: u8 = {
                __self.id()
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
    #[must_use]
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
    fn by_value<'kestrel>(self) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        Self: ::core::marker::Send + 'kestrel,
        Self: Sized,
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __self = self;
            let __ret: u8 = {
                __self.id()
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
    #[must_use]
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
    fn by_mut_value<'kestrel>(self) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        Self: ::core::marker::Send + 'kestrel,
        Self: Sized,
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let mut __self = self;
            let __ret: u8 = {
                let copy = &mut __self;
                copy.id()
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
    #[must_use]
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
    fn boxed<'kestrel>(
        self: Box<Self>
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        Self: ::core::marker::Send + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __self = self;
            let __ret: u8 = {
                __self.id()
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
    #[must_use]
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
    fn boxed_mut<'kestrel>(
        self: Box<Self>
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        Self: ::core::marker::Send + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let mut __self = self;
            let __ret: u8 = {
                let inner: &mut Self = &mut __self;
                inner.id()
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
    #[must_use]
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
    fn typed_mut<'life0, 'kestrel>(
        self: &'life0 mut Self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Send + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __self = self;
            let __ret: u8 = {
                __self.id()
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
    #[must_use]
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
    fn with_attribute<'life0, 'kestrel>(
        #[cfg(all())] &'life0 self
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        Self: ::core::marker::Sync + 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: u8 = {
                self.id()
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
}
