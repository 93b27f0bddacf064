pub trait Store {
    #[must_use]
    #[allow(elided_named_lifetimes, clippy::type_complexity, clippy::type_repetition_in_bounds)]
    fn get<'life0, 'life1, 'kestrel>(
        &'life0 self,
        name: &'life1 str
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        'life1: 'kestrel,
        Self: 'kestrel;
}
pub struct Mem {
    values: Vec<(String, u8)>,
}
impl Mem {
    fn lookup(&self, name: &str) -> u8 {
        self.values.iter().find(|(n, _)| n == name).map_or(0, |(_, v)| *v)
    }
}
impl Store for Mem {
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
    fn get<'life0, 'life1, 'kestrel>(
        &'life0 self,
        name: &'life1 str
    ) -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = u8> + ::core::marker::Send + 'kestrel>
    >
    where
        'life0: 'kestrel,
        'life1: 'kestrel,
        Self: 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<u8> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: u8 = {
                self.lookup(name)
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
}
